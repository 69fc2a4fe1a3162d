#include "packethost/demotraffic.h"

#include <cmath>

namespace packethost {
namespace {

// The cast. Q prefixes are never issued to stations, so none of these
// belongs to a real operator.
struct Station {
    const char *call;
    const char *tocall; // APRS destination
    char symbol;        // APRS symbol in the primary table
    double lat, lon;    // home position, degrees
    const char *comment;
};
constexpr Station kStations[] = {
    {"Q0XYZ-9", "APQ101", '>', 51.4712, 4.3120, "Mobile, monitoring 145.500"},
    {"Q1ABC-7", "APQ210", '[', 51.5023, 4.2655, "Walking the dyke path"},
    {"Q2DEF", "APQ101", '-', 51.5480, 4.1983, "Home station, 30 m wire, QRV 2m/70cm"},
    {"Q3GHI-5", "APQ330", '>', 51.4301, 4.4410, "Van, on the way to the club"},
    {"N0CALL-9", "APQ101", '>', 51.3987, 4.2871, "Test tracker"},
    {"Q4JKL", "APQ210", '-', 51.5891, 4.3544, "Q4JKL home, ask me about packet"},
    {"Q7WX-13", "APQWX1", '_', 51.5160, 4.3902, ""},
    {"Q4DIG-1", "APQDG1", '#', 51.5302, 4.2311, "HILL digipeater, W2 fill-in"},
};
constexpr int kRoaming = 6; // the first six are people; then weather, digi
constexpr int kWx = 6;
constexpr int kDigi = 7;
constexpr char kBbs[] = "Q5BBS";
constexpr char kNode[] = "Q6NOD-7";
constexpr char kNodeAlias[] = "QNODE";

const char *kVias[] = {"WIDE1-1,WIDE2-1", "Q4DIG-1*,WIDE2-1", "WIDE2-2", "Q4DIG-1*"};

const char *kChat[] = {
    "Are you on the club net tonight?",       "QSL, see you on 145.500",
    "Good morning, nice weather for a walk",  "Running late, ETA 20 min",
    "Can you hear the HILL digi from there?", "73, going QRT now",
    "Thanks for the signal report",           "Meeting at the club at 8 pm",
};
const char *kBbsSubjects[] = {
    "Club net minutes",      "For sale: 2m handheld", "Antenna party Saturday",
    "Digi HILL maintenance", "New node on 70cm",      "Packet workshop notes",
};

QByteArray coord(double value, bool latitude) {
    const char hemi = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    value = std::fabs(value);
    const int deg = int(value);
    const double minutes = (value - deg) * 60.0;
    return QByteArray::number(deg).rightJustified(latitude ? 2 : 3, '0') +
           QByteArray::number(minutes, 'f', 2).rightJustified(5, '0') + hemi;
}

QByteArray callOf(int station) {
    return kStations[station].call;
}

QByteArray padded(const QByteArray &call) {
    return call.leftJustified(9, ' ');
}

} // namespace

DemoTraffic::DemoTraffic(quint32 seed) : rng_(seed) {}

int DemoTraffic::pick(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

int DemoTraffic::person() {
    // Some operators are on the air far more than others.
    static constexpr int kWeights[kRoaming] = {5, 3, 2, 2, 1, 2};
    int n = pick(5 + 3 + 2 + 2 + 1 + 2);
    for (int i = 0; i < kRoaming; ++i) {
        if (n < kWeights[i])
            return i;
        n -= kWeights[i];
    }
    return 0;
}

int DemoTraffic::between(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

QByteArray DemoTraffic::header(const QByteArray &from, const QByteArray &to, const QByteArray &via,
                               const QByteArray &control, int infoLength, const QTime &now) {
    QByteArray h = "Fm " + from + " To " + to;
    if (!via.isEmpty())
        h += " Via " + via;
    h += " <" + control;
    if (infoLength >= 0)
        h += " Len=" + QByteArray::number(infoLength);
    h += "> [" + now.toString(QStringLiteral("HH:mm:ss")).toLatin1() + "]";
    return h;
}

QByteArray DemoTraffic::position(int station) {
    const Station &s = kStations[station];
    if (station < kRoaming && s.symbol != '-') {
        // Moving stations wander a little around home.
        drift_[station][0] += (pick(201) - 100) * 0.00002;
        drift_[station][1] += (pick(201) - 100) * 0.00003;
    }
    return coord(s.lat + drift_[station][0], true) + '/' +
           coord(s.lon + drift_[station][1], false) + s.symbol;
}

void DemoTraffic::queueBeacon() {
    const int roll = pick(10);
    const int station = roll < 7 ? person() : roll < 9 ? kWx : kDigi;
    const Station &s = kStations[station];
    QByteArray info;
    if (station == kWx) {
        info = '!' + position(station) +
               QByteArray::number(between(180, 260)).rightJustified(3, '0') + '/' +
               QByteArray::number(between(2, 14)).rightJustified(3, '0') + 'g' +
               QByteArray::number(between(8, 25)).rightJustified(3, '0') + 't' +
               QByteArray::number(between(41, 68)).rightJustified(3, '0') + "r000p000P000h" +
               QByteArray::number(between(55, 92)) + 'b' +
               QByteArray::number(between(10050, 10240)).rightJustified(5, '0') + " Club weather";
    } else if (pick(6) == 0 && station != kDigi) {
        info = QByteArray(">") + s.comment;
    } else {
        info = '!' + position(station) + s.comment;
        if (s.symbol == '>' && pick(2) == 0)
            info = '!' + position(station) +
                   QByteArray::number(between(0, 359)).rightJustified(3, '0') + '/' +
                   QByteArray::number(between(5, 60)).rightJustified(3, '0') + ' ' + s.comment;
    }
    queue_.append({callOf(station), s.tocall, "UI pid=F0", info});
}

void DemoTraffic::queueMessage() {
    const int from = person();
    int to = person();
    if (to == from)
        to = (from + 1 + pick(kRoaming - 1)) % kRoaming;
    const QByteArray number = QByteArray::number(messageNumber_++);
    const QByteArray text = kChat[pick(int(std::size(kChat)))];
    queue_.append({callOf(from), kStations[from].tocall, "UI pid=F0",
                   ':' + padded(callOf(to)) + ':' + text + '{' + number});
    queue_.append({callOf(to), kStations[to].tocall, "UI pid=F0",
                   ':' + padded(callOf(from)) + ":ack" + number});
}

void DemoTraffic::queueBbsSession() {
    if (pick(2) == 0) {
        QByteArray mail = "Mail for:";
        QList<QByteArray> seen;
        for (int i = 0; i < 3; ++i) {
            const QByteArray call = callOf(person());
            if (!seen.contains(call))
                mail += ' ' + call;
            seen.append(call);
        }
        queue_.append({kBbs, "MAIL", "UI pid=F0", mail});
        return;
    }
    const QByteArray user = callOf(person());
    const QByteArray subject = kBbsSubjects[pick(int(std::size(kBbsSubjects)))];
    const int count = between(3, 40);
    queue_.append({user, kBbs, "SABM", {}});
    queue_.append({kBbs, user, "UA", {}});
    queue_.append({kBbs, user, "I R0 S0 pid=F0",
                   "[QBBS-2.1-BFHM$]\rHello " + user + ", welcome to the " + kBbs + " mailbox.\r" +
                       QByteArray::number(count) + " active messages.\r" + kBbs + " BBS>"});
    queue_.append({user, kBbs, "I R1 S0 pid=F0", "L"});
    queue_.append({kBbs, user, "I R1 S1 pid=F0",
                   "Msg#  Size To     From    Subject\r" + QByteArray::number(2300 + count) +
                       "  1042 ALL    " + padded(callOf(person())).left(7) + ' ' + subject + "\r" +
                       kBbs + " BBS>"});
    queue_.append({user, kBbs, "I R2 S1 pid=F0", "B"});
    queue_.append({kBbs, user, "I R2 S2 pid=F0", "73 " + user + ", bye."});
    queue_.append({kBbs, user, "DISC", {}});
    queue_.append({user, kBbs, "UA", {}});
}

void DemoTraffic::queueNodeSession() {
    if (pick(2) == 0) {
        queue_.append({kNode, "ID", "UI pid=F0",
                       QByteArray(kNodeAlias) + ':' + kNode + " node, 438.100 and 145.675 MHz"});
        return;
    }
    const QByteArray user = callOf(person());
    const QByteArray other = callOf(person());
    queue_.append({user, kNode, "SABM", {}});
    queue_.append({kNode, user, "UA", {}});
    queue_.append({user, kNode, "I R0 S0 pid=F0", "U"});
    queue_.append({kNode, user, "I R1 S0 pid=F0",
                   QByteArray(kNodeAlias) + ':' + kNode + "} Users:\r  Circuit(" + user +
                       " QNODE)  Uplink(" + other + ")"});
    queue_.append({user, kNode, "I R1 S1 pid=F0", "B"});
    queue_.append({kNode, user, "DISC", {}});
    queue_.append({user, kNode, "UA", {}});
}

DemoTraffic::Frame DemoTraffic::next(const QTime &now) {
    if (queue_.isEmpty()) {
        const int kind = pick(10);
        if (kind < 5)
            queueBeacon();
        else if (kind < 7)
            queueMessage();
        else if (kind < 9)
            queueBbsSession();
        else
            queueNodeSession();
    }
    const Pending p = queue_.takeFirst();
    const bool hasInfo = p.control.contains("pid=");
    QByteArray via;
    if (p.control.startsWith("UI") && p.to != "ID" && p.to != "MAIL") {
        via = kVias[pick(int(std::size(kVias)))];
        if (p.from == kStations[kDigi].call)
            via = "WIDE2-1"; // a digipeater does not repeat itself
    }
    QByteArray text =
        header(p.from, p.to, via, p.control, hasInfo ? int(p.info.size()) : -1, now) + '\r';
    if (hasInfo)
        text += p.info + '\r';
    // A session's frames follow each other closely; beacons come and go.
    const int pause = queue_.isEmpty() ? between(900, 3800) : between(250, 1100);
    return {text, pause};
}

} // namespace packethost
