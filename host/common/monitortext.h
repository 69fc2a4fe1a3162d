#pragma once
// The customary monitor form of a decoded AX.25 frame: a header line, e.g.
//   fm N0CALL-7 to APRS via WIDE1-1* ctl UI^ pid F0
// followed by the information field; every line ends in CR.
#include "common/ax25frame.h"

namespace packethost {

// "N0CALL-7"; SSID 0 is left out.
QByteArray addressText(const Ax25Address& address);
// "UI^", "I23+", "RR5v", "SABM+", ...: the frame's name, its sequence
// numbers, then one mark for command/response and poll/final.
QByteArray controlText(const Ax25Frame& frame);
QByteArray monitorText(const Ax25Frame& frame);

} // namespace packethost
