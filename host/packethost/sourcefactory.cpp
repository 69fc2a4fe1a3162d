// The source that one SourceOptions asks for (declared in hostoptions.h).
#include "agw/agwsource.h"
#include "aprsis/aprsissource.h"
#include "kiss/kissdevicesource.h"
#include "kiss/kisstcpsource.h"
#include "packethost/demosource.h"
#include "packethost/hostoptions.h"
#include "packethost/linesources.h"

#include <QRandomGenerator>

namespace packethost {
namespace {

const double kReplayRate = 2.0;

// A negative kissPort leaves the source's own port as it is; 0 is a port like any other and is
// set.
kiss::KissSource* withKissPort(kiss::KissSource* source, const SourceOptions& options) {
    if (options.kissPort >= 0)
        source->setPort(options.kissPort);
    return source;
}

} // namespace

MonitorSource* buildSource(const SourceOptions& options, QObject* parent, QString* error) {
    using Source = SourceOptions::Source;
    // These three dereference options.peer in the switch, so a missing peer has to be caught
    // before it.
    const bool network = options.source == Source::Kiss || options.source == Source::Agw ||
                         options.source == Source::AprsIs;
    if (network && !options.peer) {
        *error = QStringLiteral("no HOST:PORT for the source");
        return nullptr;
    }
    // There is no default case, so a compiler can warn of an enumerator left out; a value outside
    // the enum falls to the error at the end.
    switch (options.source) {
    case Source::Demo:
        // A seed of 0 counts as none given, and a random one is drawn.
        return new DemoSource(options.rate,
                              options.seed ? options.seed : QRandomGenerator::global()->generate(),
                              parent);
    case Source::Replay:
        // Only a negative rate becomes 2.0; a rate of 0 is passed on as it is. fromFile gets error
        // too, to fill in itself.
        return ReplaySource::fromFile(options.replayFile,
                                      options.rate < 0 ? kReplayRate : options.rate,
                                      options.replayMode(), error, parent);
    case Source::Stdin:
        return new StdinSource(parent);
    case Source::Kiss:
        return withKissPort(new kiss::KissTcpSource(*options.peer, parent), options);
    case Source::KissDevice:
        return withKissPort(new kiss::KissDeviceSource(options.kissDevice, parent), options);
    case Source::Agw:
        // agwPort marks "no port" with 0, unlike kissPort, and goes on as nullopt.
        return new agw::AgwSource(
            *options.peer, options.agwPort ? std::optional<int>(options.agwPort) : std::nullopt,
            parent);
    case Source::AprsIs:
        return new aprsis::AprsIsSource(*options.peer, options.login, options.filter, parent);
    }
    *error = QStringLiteral("no source");
    return nullptr;
}

} // namespace packethost
