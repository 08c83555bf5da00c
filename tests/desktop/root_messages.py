#!/usr/bin/python3
"""Prints the client messages that X clients send to the root window, one line each, as a window
manager or a launcher sees them: startup notification messages reassembled from their 20-byte
pieces ("startup <text>"), and activation requests ("activate <window> <source> <time>").
Prints "ready" once it listens. Runs until killed."""
import sys

from Xlib import X, display

d = display.Display()
root = d.screen().root
root.change_attributes(event_mask=X.PropertyChangeMask | X.SubstructureNotifyMask)
begin = d.intern_atom("_NET_STARTUP_INFO_BEGIN")
more = d.intern_atom("_NET_STARTUP_INFO")
active = d.intern_atom("_NET_ACTIVE_WINDOW")
d.sync()
print("ready", flush=True)
pieces = {}
while True:
    event = d.next_event()
    if event.type != X.ClientMessage:
        continue
    fmt, data = event.data
    if event.client_type in (begin, more) and fmt == 8:
        text = pieces.pop(event.window.id, b"") if event.client_type == more else b""
        text += bytes(data)
        if b"\0" in text:
            print("startup " + text.split(b"\0", 1)[0].decode("utf-8", "replace"), flush=True)
        else:
            pieces[event.window.id] = text
    elif event.client_type == active and fmt == 32:
        print("activate %d %d %d" % (event.window.id, data[0], data[1]), flush=True)
