#!/usr/bin/python3
"""Reads Skimbrel's views as a screen reader does, over AT-SPI (accessible.sh
runs it). Sets the watch through the input box and the Set button, writes a
burst of arrivals to packet-host's input (the first argument, a FIFO), and
checks that the covered view holds the same, complete text as the shown one.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WATCHING = "'Q1ABC'  -:Is Being Watched For By Skimbrel V1.02"
COUNT = 20


def until(seconds, what, probe):
    deadline = time.monotonic() + seconds
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() > deadline:
            sys.exit("accessible.py: " + (what() if callable(what) else what))
        time.sleep(0.1)


def app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == "skimbrel":
            return child
    return None


def descendants(acc):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def text(acc):
    return Atspi.Text.get_text(acc, 0, -1)


def main():
    feed = sys.argv[1]
    frame = until(30, "Skimbrel is not on the AT-SPI bus", lambda: (
        lambda a: a and next((c for c in descendants(a)
                              if c.get_role() == Atspi.Role.FRAME or
                              c.get_name() == "Skimbrel V1.02"), None))(app()))
    until(10, "no main window", lambda: frame.get_name() == "Skimbrel V1.02")
    texts = [c for c in descendants(frame) if c.get_role() == Atspi.Role.TEXT]
    views = [t for t in texts if t.get_state_set().contains(Atspi.StateType.MULTI_LINE)]
    single = [t for t in texts if t not in views]
    if len(single) != 1 or len(views) != 2:
        sys.exit("accessible.py: %d single-line and %d multi-line text objects"
                 % (len(single), len(views)))
    # Children in the order the window made them: the non-wrapping view,
    # then the wrapping one over it.
    covered, shown = views
    buttons = {c.get_name(): c for c in descendants(frame)
               if c.get_role() == Atspi.Role.PUSH_BUTTON}

    Atspi.EditableText.set_text_contents(single[0], "Q1ABC")
    until(10, "the input box did not take the text", lambda: text(single[0]) == "Q1ABC")
    Atspi.Action.do_action(buttons["Set "], 0)
    until(10, "Set did not start the watch", lambda: frame.get_name() == WATCHING)

    expected = ""
    with open(feed, "w") as f:
        for i in range(COUNT):
            line = "fm Q1ABC-%d to APRS ctl UI^ pid F0 burst %d" % (i % 16, i)
            f.write(line + "\n")
            f.write("fm Q5BBS to Q0XYZ ctl I00^ pid F0 not watched %d\n" % i)
            expected += line + "\n"
    until(20, lambda: "the shown view did not get the burst: %r" % text(shown)[-300:],
          lambda: text(shown) == expected)
    # The covered view is read as it stands: its picture follows its text
    # while a technology reads.
    until(10, lambda: "the covered view says %d characters, not %d"
          % (len(text(covered)), len(expected)), lambda: text(covered) == expected)
    for view in (covered, shown):
        n = Atspi.Text.get_character_count(view)
        if n != len(expected):
            sys.exit("accessible.py: %d characters counted, not %d" % (n, len(expected)))
    if "--highlight" in sys.argv[2:]:
        # A watched callsign and the text beside it read alike: the reverse
        # video is no attribute of the text.
        for view in (covered, shown):
            marked = Atspi.Text.get_attribute_run(view, 3, False)
            plain = Atspi.Text.get_attribute_run(view, 20, False)
            if marked[0] != plain[0]:
                sys.exit("accessible.py: a highlighted callsign reads with attributes %r, "
                         "the text beside it %r" % (marked[0], plain[0]))
    print("accessible.py: both views hold %d arrivals, %d characters"
          % (COUNT, len(expected)), file=sys.stderr)


if __name__ == "__main__":
    main()
