/*
 * Supplies the words of the help window as byte strings, built afresh on each call with no state
 * kept between calls. The banner and the help text take separate routes. The window draws the
 * banner entry by entry, one row each, so that list stays a list. The help text is joined into a
 * single string and set into the text box in one go.
 */
#include "help/core/helptext.h"

namespace help {

// Each line is drawn from x = 0, so the count of leading spaces alone sets its indent. An empty
// entry prints nothing but still moves the next line down by one font height, which makes the gaps
// between the paragraphs.
QList<QByteArray> bannerLines() {
    // The space after \xA9 ends the hex escape. With a digit straight after it, the compiler would
    // read that digit as part of the same escape.
    return {
        QByteArray(39, ' ') + "Skimbrel V1.02",
        QByteArray(39, ' ') + QByteArray(12, '='),
        QByteArray(27, ' ') + "Written by the Skimbrel authors",
        // 0xA9 is the copyright sign in Windows-1252.
        QByteArray(20, ' ') + "Copyright \xA9 1999. All rights reserved.",
        QByteArray(18, ' ') + "Skimbrel belongs to the Skimbrel authors.",
        "",
        QByteArray(17, ' ') + "Skimbrel is freeware: share it freely.",
        "",
        QByteArray(4, ' ') + "This program comes as it is, with no warranty ",
        QByteArray(4, ' ') + "of fitness for any purpose. Its authors accept ",
        QByteArray(1, ' ') + "no liability for any loss or damage from its use.",
    };
}

// An entry is one whole paragraph, however many literals it is written in: adjacent literals
// without a comma are joined by the compiler. A comma added inside a paragraph would split it in
// two and put the numbering out; one dropped between entries would run two together. Empty entries
// become the blank lines between paragraphs.
QList<QByteArray> helpLines() {
    // Sums here start with a QByteArray because C++ cannot add two plain character pointers or
    // arrays; the callsign near the end is wrapped for the same reason.
    return {
        // 1
        QByteArray(15, ' ') + "Help file for Skimbrel by " + kAuthorCallsign + ".",
        // 2
        QByteArray(14, ' ') + QByteArray(53, '-'),
        // 3, one line written in two
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "Pressing the ESC key at any time will close this screen down or will close "
        "Skimbrel.",
        // 4
        "",
        // 5
        "Skimbrel will not run if it cannot make a DDE conection with Tolvane.",
        // 6
        "",
        // 7
        "You can change the size and position of Skimbrel by using your mouse to drag or "
        "move in the normal Windows convention.",
        // 8
        "",
        // 9
        "The lower bar of Skimbrel contains a text box and Five buttons:",
        // 10
        "",
        // 11
        "Type into the text box the text you wish to monitor.  Then point and click the "
        "SET TEXT button.  The text that you have typed in will change colour to red.  "
        "When this happens the monitor is searching for that text in all text recieved "
        "by your Tolvane monitor window EXCEPT any text that is exchanged in your own "
        "connected conversations unless MON_DDE_ENABLED is set to TRUE in PACKET.INI.",
        // 12
        "If you set MON_DDE_ENABLED to TRUE in PACKET.INI, which you will find in the "
        "Tolvane root directory, then you may well be able to monitor much more traffic. "
        " Look at the help files in Tolvane for more information on this.",
        // 13
        "",
        // 14
        "NOTE that both upper and lower case are detected.  So, Q0XYZ is NOT the same as "
        "q0xyz or Q0xyz.",
        // 15
        "",
        // 16
        "If you place the cursor back into the lower text input box and change anything "
        "then the text colour will turn black. This indicates that you are no longer "
        "monitoring that data. You will need to point and click the SET button again to "
        "re-set the monitored data.",
        // 17
        "",
        // 18
        "The CLEAR button simply clears the main monitor window of all text.  The "
        "monitoring will continue after this if you still have it set.",
        // 19
        "",
        // 20
        "You may monitor different text in different windows by opening more than one "
        "copy of Skimbrel and inputing different text to be monitored. ",
        // 21
        "",
        // 22
        "The HELP button shows this screen.",
        // 23
        "",
        // 24
        "The WRAP button toggles the main screen word wrap.",
        // 25
        "",
        // 26
        "The CAPT button opens a dialog box which allows you to select a name and "
        "location for capturing the text in the main text screen to a file.  Only the "
        "text you can see on the screen (Including all that you can see by moving the "
        "scroll bar up and down) will be captured.",
        // 27
        "",
        // 28
        "The FONT button allows you to change the font size of the text in the main "
        "screen.",
        // 29
        "",
        // 30
        "The EXIT button closes the program.",
        // 31
        "",
        // 32
        "Have Fun!",
        // 33
        kAuthorName,
        // 34
        QByteArray(kAuthorCallsign) + ".",
        // 35
        "March 1999",
    };
}

// The separator goes only between entries, so 35 lines get 34 CR LF pairs. An empty entry leaves
// two pairs in a row, which shows as a blank line, and an empty entry added at the end would make
// the text finish with a line break.
QByteArray helpText() {
    return helpLines().join("\r\n");
}

} // namespace help
