#!/usr/bin/env python3
"""Reads an iCalendar file the way a calendar program imports it, with the
icalendar package, and prints what it found as JSON: the calendar's
properties, its events, and any line that breaks the format's rules on line
ends, line length and UTF-8."""
import json
import sys

from icalendar import Calendar


def line_problems(raw):
    problems = []
    if not raw.endswith(b"\r\n"):
        problems.append("the file does not end with CRLF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], 1):
        if b"\n" in line or b"\r" in line:
            problems.append("line %d: a line break without CRLF" % number)
        if len(line) > 75:
            problems.append("line %d: %d octets" % (number, len(line)))
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            problems.append("line %d: a character split across lines" % number)
    return problems


def alarm_of(alarm):
    """An alarm as a calendar fires it: its action, text, and the trigger
    in seconds from the event's start (negative before it)."""
    trigger = alarm.decoded("trigger")
    related = alarm.get("trigger").params.get("RELATED", "START")
    return {
        "action": str(alarm.get("action", "")),
        "description": str(alarm.get("description", "")),
        "triggerSeconds": int(trigger.total_seconds()),
        "related": str(related),
    }


def main(path):
    with open(path, "rb") as f:
        raw = f.read()
    calendar = Calendar.from_ical(raw)
    events = []
    for event in calendar.walk("VEVENT"):
        start = event.decoded("dtstart")
        end = event.decoded("dtend")
        events.append({
            "uid": str(event.get("uid")),
            "start": start.isoformat(),
            "end": end.isoformat(),
            "allDay": not hasattr(start, "hour") and not hasattr(end, "hour"),
            "summary": str(event.get("summary", "")),
            "description": str(event.get("description", "")),
            "stamp": event.decoded("dtstamp").isoformat() if "dtstamp" in event else "",
            "alarms": [alarm_of(a) for a in event.walk("VALARM")],
        })
    print(json.dumps({
        "version": str(calendar.get("version", "")),
        "prodid": str(calendar.get("prodid", "")),
        "events": events,
        "problems": line_problems(raw),
    }, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
