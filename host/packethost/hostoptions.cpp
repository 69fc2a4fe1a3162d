#include "packethost/hostoptions.h"

#include "packethost/optiontable.h"

#include <QCommandLineParser>
#include <QHash>

namespace packethost {
namespace {

using Role = HostOption::Role;

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "packet-host: a stand-in for a packet-radio terminal program. It serves the DDE\n"
        "application \"Packet\", topic \"TolvDDE\", on the session bus (bus name\n"
        "org.skimbrel.dde.Packet), with the monitor items \"txtDDE\" (each update as it\n"
        "is) and \"labMonDDE\" (the same update after one port character). It runs until\n"
        "its source ends, --count is reached, or it is stopped (Ctrl+C), and refuses to\n"
        "start while another host owns the name, unless told to --replace it. The item\n"
        "\"statusDDE\" tells the source's state: connecting, up, lost or ended."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const HostOption& o : hostOptionTable()) {
        const QStringList names =
            o.shortName.isEmpty() ? QStringList{o.name} : QStringList{o.shortName, o.name};
        parser.addOption(QCommandLineOption(names, o.description, o.valueName));
    }
}

// --timestamps takes its value only when one of its words follows, so that
// the bare option means UTC.
QStringList withTimeStampValue(QStringList arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a != QLatin1String("--timestamps") && a != QLatin1String("-timestamps"))
            continue;
        const bool valued =
            i + 1 < arguments.size() && (arguments[i + 1] == QLatin1String("utc") ||
                                         arguments[i + 1] == QLatin1String("local"));
        if (valued)
            arguments[i] += u'=' + arguments.takeAt(i + 1);
        else
            arguments[i] += QStringLiteral("=utc");
    }
    return arguments;
}

bool fault(OptionFault* f, const QString& why, QList<qsizetype> given) {
    f->why = why;
    f->given = std::move(given);
    return false;
}

const QString kChooseOne = QStringLiteral(
    "choose one source: --demo, --replay FILE, --stdin, --kiss HOST:PORT, --kiss-device PATH, "
    "--agw HOST:PORT or --aprs-is HOST:PORT");

// Where the source is given: the last of its entries. A second kind of
// source is a fault, told at the first entry that brings it.
bool findSource(const QList<GivenOption>& given, qsizetype* at, OptionFault* f) {
    *at = -1;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i].option->role != Role::Source)
            continue;
        if (*at >= 0 && given[*at].option != given[i].option)
            return fault(f, kChooseOne, {*at, i});
        *at = i;
    }
    return true;
}

// The checks that need every option of the source read.
bool checkSource(const QList<GivenOption>& given, qsizetype sourceAt, const SourceOptions& s,
                 OptionFault* f) {
    if (s.source == SourceOptions::Source::AprsIs && s.login.isEmpty())
        return fault(f, QStringLiteral("--aprs-is needs --login CALL"), {sourceAt});
    if (s.follow && s.loop) {
        QList<qsizetype> both;
        for (qsizetype i = 0; i < given.size(); ++i) {
            const QString& name = given[i].option->name;
            if (name == QLatin1String("follow") || name == QLatin1String("loop"))
                both << i;
        }
        return fault(f, QStringLiteral("choose --follow or --loop"), both);
    }
    return true;
}

} // namespace

bool readCommandLine(const QStringList& arguments, QList<GivenOption>* given, QString* error) {
    given->clear();
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(withTimeStampValue(arguments))) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    // optionNames() has every option in its order, repeats included;
    // values() has each option's values in the same order.
    QHash<const HostOption*, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const HostOption* option = findHostOption(name, true);
        const QString value =
            option->valueName.isEmpty() ? QString() : parser.values(name).value(taken[option]++);
        given->append({option, value, 0});
    }
    return true;
}

bool applyOptions(const QList<GivenOption>& given, HostOptions& options, OptionFault* f) {
    options = HostOptions();
    qsizetype sourceAt = -1;
    if (!findSource(given, &sourceAt, f))
        return false;
    if (sourceAt >= 0)
        options.source = given[sourceAt].option->source;
    options.sourceGiven = sourceAt >= 0;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const HostOption& option = *given[i].option;
        // A setting that the default source, the demo, does not take is
        // read only beside its source: a fault in it comes with the source.
        const bool setting = option.role == Role::Setting;
        const bool fitsDemo = option.goesWith & sourceBit(SourceOptions::Source::Demo);
        const QList<qsizetype> withSource =
            sourceAt >= 0 ? QList<qsizetype>{sourceAt, i} : QList<qsizetype>{i};
        if (setting && !(option.goesWith & sourceBit(options.source)))
            return fault(f, misplacedText(option), fitsDemo ? withSource : QList<qsizetype>{i});
        QString why;
        if (!option.read(given[i].value, options, options, &why))
            return fault(f, why, setting && !fitsDemo ? withSource : QList<qsizetype>{i});
    }
    return checkSource(given, sourceAt, options, f);
}

bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString* error) {
    QList<GivenOption> given;
    if (!readCommandLine(arguments, &given, error))
        return false;
    OptionFault f;
    if (applyOptions(given, options, &f))
        return true;
    *error = f.why;
    return false;
}

QString hostHelpText() {
    QCommandLineParser parser;
    describe(parser);
    // QCommandLineParser writes every value as required; this one may be left
    // out (withTimeStampValue), so the help writes it the usual way. Its usage
    // line names the executable as started (./packet-host, a full path): name
    // the program instead.
    QString text = parser.helpText().replace(QStringLiteral("--timestamps <utc|local>"),
                                             QStringLiteral("--timestamps [utc|local]"));
    return QStringLiteral("Usage: packet-host [options]") + text.mid(text.indexOf(u'\n'));
}

} // namespace packethost
