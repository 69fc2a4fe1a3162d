#pragma once
// The wire form of our DDE layer over D-Bus: how an application, a topic and
// an item become bus names, object paths and messages. docs/host-link.md
// describes the same, for programs on either side.
#include <QString>

namespace platform::dde {

// Every conversation call uses this interface at the topic's object path.
inline constexpr char kInterface[] = "org.skimbrel.dde.Conversation";
inline constexpr char kMethodInitiate[] = "Initiate";
inline constexpr char kMethodAdvise[] = "Advise";
inline constexpr char kMethodUnadvise[] = "Unadvise";
inline constexpr char kMethodRequest[] = "Request";
inline constexpr char kMethodTerminate[] = "Terminate";
inline constexpr char kDataSignal[] = "Data";
// The one data format: plain text, Windows-1252 bytes.
inline constexpr char kFormatText[] = "CF_TEXT";

inline constexpr char kErrorNotInitiated[] = "org.skimbrel.dde.Error.NotInitiated";
inline constexpr char kErrorUnknownItem[] = "org.skimbrel.dde.Error.UnknownItem";
inline constexpr char kErrorUnknownFormat[] = "org.skimbrel.dde.Error.UnknownFormat";
inline constexpr char kErrorNotAdvised[] = "org.skimbrel.dde.Error.NotAdvised";

// The host link: Skimbrel takes the host's monitor text from this
// application and topic. "txtDDE" carries each update as the host has it;
// "labMonDDE" the same update with the port character in front;
// "statusDDE" the state of the host's source, one line ("up ...",
// "lost ..."), on each change of it.
inline constexpr char kHostApplication[] = "Packet";
inline constexpr char kHostTopic[] = "TolvDDE";
inline constexpr char kHostTextItem[] = "txtDDE";
inline constexpr char kHostPortItem[] = "labMonDDE";
inline constexpr char kHostStatusItem[] = "statusDDE";
// "Packet|TolvDDE": the application before the bar, the topic after it.
QString hostLinkTopic();

// The longest text one update carries: D-Bus arrays end at 64 MiB. A server
// sends the last kMaxDataBytes of a longer text.
inline constexpr qsizetype kMaxDataBytes = 64 * 1024 * 1024;

// How long the client waits for any answer of the server.
inline constexpr int kCallTimeoutMs = 3000;
// How long the client lets the bus start a host on demand: a little over the
// bus's own limit for a service start (25 s), so that the bus answers first.
inline constexpr int kHostStartTimeoutMs = 30000;

// "Packet" -> "org.skimbrel.dde.Packet". Empty for an empty name or one too
// long for a bus name.
QString busNameFor(const QString& application);
// "TolvDDE" -> "/org/skimbrel/dde/TolvDDE". Empty for an empty name.
QString objectPathFor(const QString& topic);
// One bus-name element or path element for any name: ASCII letters and
// digits stay (a leading digit does not), every other UTF-8 byte becomes
// '_' and two lower-case hex digits.
QString escapeElement(const QString& name);

// The introspection XML of kInterface; the same text as the XML file beside
// this header.
QString interfaceXml();

} // namespace platform::dde
