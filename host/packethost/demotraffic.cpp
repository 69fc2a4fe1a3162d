/*
 * Makes up packet-radio traffic from a seeded random generator. next() hands out one frame at a
 * time from a queue; when the queue is empty it first rolls for a kind of exchange, and one of the
 * queue methods appends all of its frames, so a session plays to its end before another begins.
 * The free helpers build the AX.25 frames, while the digipeaters, the text and the pause are
 * settled as a frame leaves. The generator, the message number and the stations' drift carry over
 * from call to call.
 */
#include "packethost/demotraffic.h"

#include "common/monitortext.h"

#include <cmath>

namespace packethost {
namespace {

// The cast. Q prefixes are never issued to stations, so none of these
// belongs to a real operator.
struct Station {
    const char* call;
    const char* tocall; // APRS destination
    char symbol;        // APRS symbol in the primary table
    double lat, lon;    // home position, degrees
    const char* comment;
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
// These indexes follow the order of kStations, and drift_ has one row for each of its eight
// entries. Adding a person means inserting it before the weather station and changing kRoaming,
// kWx, kDigi, the weights in person() and drift_ together.
constexpr int kRoaming = 6; // the first six are people; then weather, digi
constexpr int kWx = 6;
constexpr int kDigi = 7;
constexpr char kBbs[] = "Q5BBS";
constexpr char kNode[] = "Q6NOD-7";
constexpr char kNodeAlias[] = "QNODE";

// Hops are split at the comma by path(), and a star becomes the flag of a hop that has already
// repeated the frame.
const char* kVias[] = {"WIDE1-1,WIDE2-1", "Q4DIG-1*,WIDE2-1", "WIDE2-2", "Q4DIG-1*"};

const char* kChat[] = {
    "Are you on the club net tonight?",       "QSL, see you on 145.500",
    "Good morning, nice weather for a walk",  "Running late, ETA 20 min",
    "Can you hear the HILL digi from there?", "73, going QRT now",
    "Thanks for the signal report",           "Meeting at the club at 8 pm",
};
const char* kBbsSubjects[] = {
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

QByteArray padded(const QByteArray& call) {
    return call.leftJustified(9, ' ');
}

// "Q0XYZ-9", or "Q4DIG-1*" for a digipeater that has repeated the frame.
Ax25Address address(QByteArray text) {
    Ax25Address a;
    // The star has to go before the SSID is read, since toInt() turns "1*" into 0.
    if (text.endsWith('*')) {
        a.flag = true;
        text.chop(1);
    }
    const qsizetype dash = text.indexOf('-');
    a.call = dash < 0 ? text : text.left(dash);
    if (dash >= 0)
        a.ssid = text.mid(dash + 1).toInt();
    return a;
}

QList<Ax25Address> path(const QByteArray& via) {
    QList<Ax25Address> digipeaters;
    for (const QByteArray& hop : via.split(','))
        digipeaters.append(address(hop));
    return digipeaters;
}

// AX.25 2.x tells a command by the destination's C bit, a response by the
// source's.
Ax25Frame command(const QByteArray& from, const QByteArray& to, quint8 control) {
    Ax25Frame f;
    f.source = address(from);
    f.destination = address(to);
    // In a source or destination this flag is the C bit; in a digipeater it means that the frame
    // has been repeated.
    f.destination.flag = true;
    f.control = control;
    return f;
}

Ax25Frame response(const QByteArray& from, const QByteArray& to, quint8 control) {
    // Built as a command, then both C bits are turned over, so that exactly one of them is set
    // either way.
    Ax25Frame f = command(from, to, control);
    f.destination.flag = false;
    f.source.flag = true;
    return f;
}

Ax25Frame withText(Ax25Frame f, const QByteArray& info) {
    f.pid = kPidNoLayer3;
    f.info = info;
    return f;
}

Ax25Frame ui(const QByteArray& from, const QByteArray& to, const QByteArray& info) {
    return withText(command(from, to, ctl::kUI), info);
}

// Each side numbers its own I frames in N(S) and acknowledges the other's
// in N(R).
Ax25Frame iFrame(const QByteArray& from, const QByteArray& to, int nr, int ns,
                 const QByteArray& info) {
    return withText(command(from, to, ctl::iFrame(nr, ns)), info);
}

// Connecting and disconnecting: commands with poll, answered with final.
Ax25Frame sabm(const QByteArray& from, const QByteArray& to) {
    // Poll and final are the same bit: it asks for an answer in a command and marks the answer in
    // a response.
    return command(from, to, ctl::kSABM | ctl::kPollFinal);
}

Ax25Frame disc(const QByteArray& from, const QByteArray& to) {
    return command(from, to, ctl::kDISC | ctl::kPollFinal);
}

Ax25Frame ua(const QByteArray& from, const QByteArray& to) {
    return response(from, to, ctl::kUA | ctl::kPollFinal);
}

} // namespace

DemoTraffic::DemoTraffic(quint32 seed) : rng_(seed) {}

int DemoTraffic::pick(int n) {
    // n must be at least 1. The standard fixes the numbers of mt19937 but not how the distribution
    // uses them, so one seed can give other traffic with another standard library.
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

int DemoTraffic::person() {
    // Some operators are on the air far more than others.
    static constexpr int kWeights[kRoaming] = {5, 3, 2, 2, 1, 2};
    // The sum is that of kWeights, 15, and must change with it. A roll of 6 passes the first
    // station (6 - 5 = 1) and falls to the second, as 1 is below 3; the first station gets 5 rolls
    // in 15.
    int n = pick(5 + 3 + 2 + 2 + 1 + 2);
    for (int i = 0; i < kRoaming; ++i) {
        if (n < kWeights[i])
            return i;
        n -= kWeights[i];
    }
    // Not reached while the roll stays below the sum of the weights.
    return 0;
}

int DemoTraffic::between(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

QByteArray DemoTraffic::position(int station) {
    const Station& s = kStations[station];
    // Each call adds a step of up to 0.002 degrees of latitude and 0.003 of longitude, roughly 200
    // m either way here, to the steps before it, so successive beacons form a track. Homes ('-'),
    // the weather station and the digipeater stay put.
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
    // Of ten rolls, seven give a person, two the weather station and one the digipeater.
    const int station = roll < 7 ? person() : roll < 9 ? kWx : kDigi;
    const Station& s = kStations[station];
    QByteArray info;
    if (station == kWx) {
        // A weather report is read by position and key letter, hence the zero padding: wind
        // direction, speed, gust, temperature in Fahrenheit, rain, humidity and pressure. Pressure
        // is in tenths of a hectopascal, so 10050 means 1005.0. Humidity stays within 55 to 92 and
        // needs no padding.
        info = '!' + position(station) +
               QByteArray::number(between(180, 260)).rightJustified(3, '0') + '/' +
               QByteArray::number(between(2, 14)).rightJustified(3, '0') + 'g' +
               QByteArray::number(between(8, 25)).rightJustified(3, '0') + 't' +
               QByteArray::number(between(41, 68)).rightJustified(3, '0') + "r000p000P000h" +
               QByteArray::number(between(55, 92)) + 'b' +
               QByteArray::number(between(10050, 10240)).rightJustified(5, '0') + " Club weather";
    } else if (pick(6) == 0 && station != kDigi) {
        // A leading '>' makes this a status text without a position, where '!' starts a position
        // report.
        info = QByteArray(">") + s.comment;
    } else {
        info = '!' + position(station) + s.comment;
        // Half of the vehicles' position reports add course and speed, three digits each, as in
        // 045/030. The position is built anew for this, which moves the vehicle one more step.
        if (s.symbol == '>' && pick(2) == 0)
            info = '!' + position(station) +
                   QByteArray::number(between(0, 359)).rightJustified(3, '0') + '/' +
                   QByteArray::number(between(5, 60)).rightJustified(3, '0') + ' ' + s.comment;
    }
    queue_.append(ui(callOf(station), s.tocall, info));
}

void DemoTraffic::queueMessage() {
    const int from = person();
    int to = person();
    // The offset is 1 to 5, so it cannot lead back to the sender: from 4 it gives 5, 0, 1, 2 or 3.
    // This second choice is even, without the weights of person().
    if (to == from)
        to = (from + 1 + pick(kRoaming - 1)) % kRoaming;
    const QByteArray number = QByteArray::number(messageNumber_++);
    const QByteArray text = kChat[pick(int(std::size(kChat)))];
    // An APRS addressee fills exactly nine characters before the second colon, hence padded(). The
    // number after '{' comes back in the ack, which ties the two together.
    queue_.append(ui(callOf(from), kStations[from].tocall,
                     ':' + padded(callOf(to)) + ':' + text + '{' + number));
    queue_.append(
        ui(callOf(to), kStations[to].tocall, ':' + padded(callOf(from)) + ":ack" + number));
}

void DemoTraffic::queueBbsSession() {
    if (pick(2) == 0) {
        QByteArray mail = "Mail for:";
        QList<QByteArray> seen;
        // Three draws may hit the same person again; repeats are left out, so the beacon lists one
        // to three calls.
        for (int i = 0; i < 3; ++i) {
            const QByteArray call = callOf(person());
            if (!seen.contains(call))
                mail += ' ' + call;
            seen.append(call);
        }
        queue_.append(ui(kBbs, "MAIL", mail));
        return;
    }
    const QByteArray user = callOf(person());
    const QByteArray subject = kBbsSubjects[pick(int(std::size(kBbsSubjects)))];
    const int count = between(3, 40);
    queue_.append(sabm(user, kBbs));
    queue_.append(ua(kBbs, user));
    // The arguments are N(R), then N(S). The BBS speaks first with N(S) 0; the user's "L" is N(S)
    // 0 and acknowledges it with N(R) 1, and the listing is N(S) 1 with N(R) 1. A line added to
    // the dialogue shifts the numbers of those after it.
    queue_.append(iFrame(kBbs, user, 0, 0,
                         "[QBBS-2.1-BFHM$]\rHello " + user + ", welcome to the " + kBbs +
                             " mailbox.\r" + QByteArray::number(count) + " active messages.\r" +
                             kBbs + " BBS>"));
    queue_.append(iFrame(user, kBbs, 1, 0, "L"));
    // The newest message number is tied to the count in the greeting: 12 active messages give
    // number 2312.
    queue_.append(iFrame(kBbs, user, 1, 1,
                         "Msg#  Size To     From    Subject\r" + QByteArray::number(2300 + count) +
                             "  1042 ALL    " + padded(callOf(person())).left(7) + ' ' + subject +
                             "\r" + kBbs + " BBS>"));
    queue_.append(iFrame(user, kBbs, 2, 1, "B"));
    queue_.append(iFrame(kBbs, user, 2, 2, "73 " + user + ", bye."));
    queue_.append(disc(kBbs, user));
    queue_.append(ua(user, kBbs));
}

void DemoTraffic::queueNodeSession() {
    if (pick(2) == 0) {
        queue_.append(ui(kNode, "ID",
                         QByteArray(kNodeAlias) + ':' + kNode + " node, 438.100 and 145.675 MHz"));
        return;
    }
    const QByteArray user = callOf(person());
    const QByteArray other = callOf(person());
    queue_.append(sabm(user, kNode));
    queue_.append(ua(kNode, user));
    // Here the user sends first, so the node's reply is its own N(S) 0 and already has N(R) 1.
    queue_.append(iFrame(user, kNode, 0, 0, "U"));
    queue_.append(iFrame(kNode, user, 1, 0,
                         QByteArray(kNodeAlias) + ':' + kNode + "} Users:\r  Circuit(" + user +
                             " QNODE)  Uplink(" + other + ")"));
    queue_.append(iFrame(user, kNode, 1, 1, "B"));
    queue_.append(disc(kNode, user));
    queue_.append(ua(user, kNode));
}

DemoTraffic::Frame DemoTraffic::next() {
    if (queue_.isEmpty()) {
        // Of ten rolls, five give a beacon, two a message, two the BBS and one the node. Whatever
        // is chosen must queue at least one frame, because takeFirst() below needs one.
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
    Ax25Frame frame = queue_.takeFirst();
    // Beacons and messages go out through the digipeaters; the mail and
    // node beacons are for the local channel only.
    if ((frame.control & ~ctl::kPollFinal) == ctl::kUI && frame.destination.call != "ID" &&
        frame.destination.call != "MAIL") {
        QByteArray via = kVias[pick(int(std::size(kVias)))];
        if (frame.source == address(kStations[kDigi].call))
            via = "WIDE2-1"; // a digipeater does not repeat itself
        frame.digipeaters = path(via);
    }
    // The text is made after the path is set, and before the frame is moved into the result.
    QByteArray text = monitorText(frame);
    // A session's frames follow each other closely; beacons come and go.
    const int pause = queue_.isEmpty() ? between(900, 3800) : between(250, 1100);
    return {std::move(frame), std::move(text), pause};
}

} // namespace packethost
