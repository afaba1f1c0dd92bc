#!/usr/bin/python3
"""Runs Nidora under its own X server, session bus and accessibility bus, and
reads what a screen reader gets: the tree of the application and the events
sent while the user moves the week bar, picks a new date, opens a pop-up menu
and the print preview. Prints one line per finding ("ok ..." or "FAIL ...")
and ends with 0 only when all are ok; 77 when the accessibility bus or the
Python bindings are missing.

    atspi_probe.py NIDORA_PROGRAM WORK_FOLDER
"""
import os
import shutil
import signal
import subprocess
import sys
import time

program, folder = sys.argv[1], sys.argv[2]
launcher = "/usr/libexec/at-spi-bus-launcher"
for tool in ("Xvfb", "dbus-daemon"):
    if not shutil.which(tool):
        print("skip: %s is missing" % tool)
        sys.exit(77)
if not os.path.exists(launcher):
    print("skip: at-spi2-core is missing")
    sys.exit(77)

children = []


def start(args, **kw):
    p = subprocess.Popen(args, **kw)
    children.append(p)
    return p


def end_all():
    for p in reversed(children):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


runtime = os.path.join(folder, "runtime")
os.makedirs(runtime, mode=0o700, exist_ok=True)
os.environ["XDG_RUNTIME_DIR"] = runtime
os.environ["HOME"] = folder
os.environ.pop("QT_QPA_PLATFORM", None)

try:
    # Our own X server (1366 x 768, as on a small laptop) and session bus.
    r, w = os.pipe()
    start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1366x768x24", "-nolisten", "tcp"], pass_fds=(w,),
          stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        display += chunk
    os.environ["DISPLAY"] = ":" + display.decode().strip()
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    start([launcher, "--launch-immediately"], stderr=subprocess.DEVNULL)
    # A window manager, as on a desktop, gives the focus to each new window.
    if shutil.which("openbox"):
        for attempt in range(5):
            wm = start(["openbox", "--sm-disable"], stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            if wm.poll() is None:
                break

    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
    except (ImportError, ValueError) as e:
        print("skip: no AT-SPI bindings for Python (%s)" % e)
        sys.exit(77)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1", LC_ALL="it_IT.UTF-8")
    work = os.path.join(folder, "tables")
    os.makedirs(work, exist_ok=True)
    app_proc = start([program], cwd=work, env=env, stderr=subprocess.PIPE)

    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            failures.append(what)

    def pump(seconds, until=None):
        end = time.monotonic() + seconds
        ctx = GLib.MainContext.default()
        while time.monotonic() < end:
            while ctx.pending():
                ctx.iteration(False)
            if until and until():
                return True
            time.sleep(0.02)
        return bool(until and until())

    def find_app():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            try:
                if a and a.get_process_id() == app_proc.pid:
                    return a
            except GLib.Error:
                pass
        return None

    app = None
    deadline = time.monotonic() + 60
    while app is None and time.monotonic() < deadline:
        app = find_app()
        if app is None or app.get_child_count() == 0:
            app = None
            time.sleep(0.2)
    if app is None:
        print("FAIL the program never appeared on the accessibility bus")
        sys.exit(1)

    def role(o):
        return o.get_role_name()

    def walk(o, depth=0, out=None):
        out = [] if out is None else out
        out.append((depth, o))
        try:
            n = o.get_child_count()
        except GLib.Error:
            return out
        for i in range(min(n, 400)):
            c = o.get_child_at_index(i)
            if c is not None:
                walk(c, depth + 1, out)
        return out

    def named(root, name, kind=None):
        for _, o in walk(root):
            if o.get_name() == name and (kind is None or role(o) == kind):
                return o
        return None

    def windows():
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def top_of(o):
        while True:
            p = o.get_parent()
            if p is None or role(p) == "application":
                return o
            o = p

    def has(o, state):
        o.clear_cache()
        return o.get_state_set().contains(state)

    def focused(o):
        return has(o, Atspi.StateType.FOCUSED)

    # Wait for the main window and the focus on the week bar.
    pump(30, lambda: any(w and "Nidora" in w.get_name() for w in windows()))
    tops = windows()
    check(len(tops) == 1 and role(tops[0]) == "frame",
          "only the main window is a child of the application, as a frame: %s"
          % [(role(w), w.get_name()) for w in tops])
    main = tops[0]
    bar = named(main, "Settimana", "slider")
    check(bar is not None, "the week bar is a slider named Settimana")

    events = []

    def on_event(e):
        try:
            src = e.source
            text = src.get_description() if e.type.endswith("accessible-description") else None
            events.append((e.type, src.get_name(), role(src), top_of(src).get_name(), e.detail1, text))
        except GLib.Error:
            events.append((e.type, "?", "?", "?", 0, None))

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:state-changed:focused", "focus:", "object:property-change:accessible-description",
                 "object:value-changed", "object:property-change:accessible-value",
                 "object:property-change:accessible-name", "window:activate", "object:state-changed:showing"):
        listener.register(kind)

    def key(sym, times=1):
        for _ in range(times):
            Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
            pump(0.15)

    # The week bar moves: no focus from any other window, the value follows.
    pump(2, lambda: focused(bar))
    check(focused(bar), "the week bar has the focus at start")
    del events[:]
    start_value = bar.get_current_value()
    key(0xff53, 3)  # Right
    key(0xff51, 1)  # Left
    pump(1, lambda: bar.get_current_value() == start_value + 2)
    check(bar.get_current_value() == start_value + 2,
          "the bar's value is the week (%s -> %s)" % (start_value, bar.get_current_value()))
    foreign = [e for e in events if e[0] in ("object:state-changed:focused", "focus:") and e[3] != main.get_name()]
    check(not foreign, "no focus event from another window while the bar moves: %s" % foreign[:3])
    check(any(e[0] in ("object:value-changed", "object:property-change:accessible-value") and e[2] == "slider"
              for e in events),
          "the bar sends a value change")

    # A new date of last period: one sentence, once.
    picker = named(main, "Data ultima mestruazione")
    check(picker is not None, "the last period's picker is named")
    picker.grab_focus()
    pump(1, lambda: focused(picker))
    del events[:]
    key(0xff52)  # Up: the next day
    def spoken():
        return [e[1] for e in events if e[0] == "object:state-changed:showing" and e[4] == 1
                and e[2] == "notification"]
    pump(3, lambda: spoken())
    pump(1)
    said = spoken()
    check(len(said) == 1 and said[0].startswith("Settimana ") and ", parto previsto " in said[0],
          "a new date is said once in one sentence: %s" % said)
    foreign = [e for e in events if e[0] in ("object:state-changed:focused", "focus:") and e[3] != main.get_name()]
    check(not foreign, "no focus event from another window for a new date: %s" % foreign[:3])
    print("said: %s" % (said[0] if said else ""))

    # Pictures and the trimester strip.
    for name in ("1° Trimestre", "2° Trimestre", "3° Trimestre"):
        check(named(main, name) is not None, "the strip reads %s" % name)
    unnamed = [o for _, o in walk(main) if role(o) in ("image", "picture") and not o.get_name()]
    check(not unnamed, "every picture has a name (%d without)" % len(unnamed))

    # The contact button: pressed while the card shows, and the card said.
    contatti = [o for _, o in walk(main) if o.get_name() == "Contatti" and role(o) != "text"]
    check(len(contatti) == 1, "one Contatti button: %s" % [role(o) for o in contatti])
    contatti = contatti[0]
    contatti.grab_focus()
    pump(1, lambda: focused(contatti))
    del events[:]
    key(0x20)  # space
    pump(2, lambda: any("Biglietto dei contatti" in t for t in spoken()))
    check(has(contatti, Atspi.StateType.CHECKED) and len([t for t in spoken() if "Biglietto dei contatti" in t]) == 1,
          "the Contatti button is pressed and the card said once: %s" % spoken())
    key(0x20)
    pump(1, lambda: not has(contatti, Atspi.StateType.CHECKED))
    check(not has(contatti, Atspi.StateType.CHECKED), "the Contatti button is released with the card hidden")

    # The calendar pop-up is in the tree while it is open.
    picker.grab_focus()
    pump(1, lambda: focused(picker))
    key(0xffc1)  # F4
    pump(3, lambda: any(named(w, "Calendario") is not None for w in windows() if w.get_name() != main.get_name()))
    check(any(named(w, "Calendario") is not None for w in windows() if w.get_name() != main.get_name()),
          "the open calendar is in the tree: %s" % [(role(w), w.get_name()) for w in windows()])
    key(0xff1b)  # Escape
    pump(2, lambda: len(windows()) == 1)
    check(len(windows()) == 1, "the closed calendar has left the tree")

    # The examination list's pop-up menu is in the tree while it is open.
    memo = named(main, "Analisi consigliate", "text") or named(main, "Analisi consigliate")
    box = memo.get_extents(Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b3c")
    pump(3, lambda: any(role(w) in ("popup menu", "menu") for w in windows()))
    menus = [w for w in windows() if role(w) in ("popup menu", "menu")]
    check(menus and named(menus[0], "Setup") is not None, "the open pop-up menu and its item are in the tree")
    key(0xff1b)  # Escape
    pump(2, lambda: len(windows()) == 1)
    check(len(windows()) == 1, "the closed menu has left the tree")

    # The print preview: buttons reached with Tab and named, the page readable.
    stampa = named(main, "Stampa", "push button")
    stampa.get_action_iface().do_action(0)
    pump(15, lambda: any(w.get_name() == "Print Preview" for w in windows()))
    previews = [w for w in windows() if w.get_name() == "Print Preview"]
    check(len(previews) == 1, "the preview is in the tree")
    if previews:
        preview = previews[0]
        buttons = [o for _, o in walk(preview) if role(o) == "push button"]
        check(len(buttons) >= 10 and all(b.get_name() for b in buttons),
              "the preview's buttons are named: %s" % [b.get_name() for b in buttons])
        check(all(has(b, Atspi.StateType.FOCUSABLE) for b in buttons), "the preview's buttons take the focus")
        pump(10, lambda: any("ESAMI IN GRAVIDANZA" in (o.get_description() or "") for _, o in walk(preview)))
        page = [o for _, o in walk(preview) if "ESAMI IN GRAVIDANZA" in (o.get_description() or "")]
        check(len(page) == 1, "the page's text is readable")
        del events[:]
        key(0xff09)  # Tab
        pump(2, lambda: any(e[0] == "object:state-changed:focused" and e[4] == 1 for e in events))
        focused = [e for e in events if e[0] == "object:state-changed:focused" and e[4] == 1]
        check(focused and focused[-1][3] == "Print Preview", "Tab moves the focus in the preview: %s" % focused)
        key(0xff1b)  # Escape closes it
        pump(3, lambda: len(windows()) == 1)

    # A diary cell is read as focused only while the diary has the focus.
    grid = named(main, "Visite prenotate", "table")
    check(grid is not None, "the diary is a table named Visite prenotate")
    if grid is not None:
        def has_focus(o):  # "focused" names the preview's events above
            return has(o, Atspi.StateType.FOCUSED)

        def focused_cells():
            return [o.get_name() for _, o in walk(grid) if o is not grid and role(o) != "table" and has_focus(o)]
        box = grid.get_extents(Atspi.CoordType.SCREEN)
        Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        pump(2, lambda: has_focus(grid))
        key(0xff63)  # Insert: a new row, its first cell current
        pump(2, lambda: len(focused_cells()) == 1)
        check(has_focus(grid) and len(focused_cells()) == 1,
              "with the focus in the diary, one cell is focused: %s" % focused_cells())
        picker.grab_focus()
        pump(2, lambda: has_focus(picker))
        pump(2, lambda: not focused_cells())
        check(has_focus(picker) and not focused_cells(),
              "with the focus gone from the diary, no cell is focused: %s" % focused_cells())

    # The setup window comes into the tree when shown, and leaves it when hidden.
    check(all(w.get_name() != "Nidora Impostazioni parametri programma" for w in windows()),
          "the hidden setup window is not in the tree")
    err = ""
    app_proc.send_signal(signal.SIGTERM)
    try:
        _, err = app_proc.communicate(timeout=20)
        err = err.decode(errors="replace")
    except subprocess.TimeoutExpired:
        app_proc.kill()
    check("Fix my children" not in err, "Qt said nothing about the table's children")
    print("%d finding(s) failed" % len(failures))
    sys.exit(1 if failures else 0)
finally:
    end_all()
