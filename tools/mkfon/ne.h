#pragma once
// A Windows font file (.fon): a resource-only NE module holding one FONTDIR
// and one FONT resource per strike.
#include "fnt.h"

namespace mkfon {

// fnts: the FNT resources, in order; module: the module name (resident name
// table); description: the non-resident name table's first entry, by
// convention "FONTRES aspect,xdpi,ydpi : description".
Bytes writeFon(const std::vector<Bytes>& fnts, const std::string& module,
               const std::string& description);

} // namespace mkfon
