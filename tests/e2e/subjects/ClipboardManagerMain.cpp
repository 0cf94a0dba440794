// A clipboard manager as the freedesktop convention describes one, for the
// end-to-end tests (Debian has none that runs without a desktop):
//
//   varnelo-e2e-clipboard-manager   owns CLIPBOARD_MANAGER and prints "ready";
//                                   on a SAVE_TARGETS request it reads every
//                                   target of the clipboard from its owner,
//                                   takes the clipboard, answers, and prints
//                                   "saved N" (N formats); from then on it
//                                   serves what it saved.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes over the clipboard so that its content outlives the application that copied it. The main
// loop passes a SAVE_TARGETS request to save(), which asks the current owner for its formats
// through convert() and keeps each answer as one Saved entry in the shared list. After save() has
// taken the selection, serve() answers paste requests from that list until another owner appears.
// The atoms and the window are set up in main() before the first event is read, and everything
// runs on one thread.
struct Saved
{
    Atom target;
    Atom type;
    int format;
    std::vector<unsigned char> bytes; // items of `format` bits, as the owner sent them
};

Display *display = nullptr;
Window window = 0;
Atom clipboard, manager, saveTargets, targets, property, incr, multiple, timestamp;
std::vector<Saved> saved;

// The next event for which `match` holds, waiting at most five seconds.
template <typename Match>
bool waitFor(XEvent &event, Match match)
{
    for (int waited = 0; waited < 5000;) {
        // Events that Xlib has already queued no longer show on the socket, so the queue is
        // emptied before poll() sleeps on the connection.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event))
                return true;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
        // Each round counts as a full 50 ms even when poll() returns early, so there are at most
        // 100 rounds.
        waited += 50;
    }
    return false;
}

// Converts the clipboard to `target` into this window's property; the bytes
// and their type, or false when the owner refused or did not answer.
bool convert(Atom target, Saved &into)
{
    // Removes what an earlier conversion may have left, so that old bytes cannot be taken for this
    // answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    // Comparing the target keeps a late answer to an earlier, different conversion from being
    // accepted here.
    if (!waitFor(event, [&](const XEvent &e) {
            return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.target == target;
        }))
        return false;
    // The owner refuses a conversion by answering with no property.
    if (event.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length is in units of four bytes, so LONG_MAX / 4 asks for the whole property in one
    // read, and True deletes it once it has been read. An INCR answer only announces a transfer in
    // pieces, which is not followed here, so it counts as a failed conversion.
    if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success || type == None || type == incr) {
        if (data)
            XFree(data);
        return false;
    }
    // Xlib hands out 32-bit items as long and 16-bit items as short, whatever their size on the
    // wire. Where long has 8 bytes, three atoms take 3 * 8 = 24 bytes here, not 12.
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    into = {target, type, format, std::vector<unsigned char>(data, data + items * unit)};
    XFree(data);
    return true;
}

void save(const XSelectionRequestEvent &request)
{
    saved.clear();
    Saved list;
    // The bytes are read as Atom values below, which only fits a list of format 32.
    if (convert(targets, list) && list.format == 32) {
        const auto *atoms = reinterpret_cast<const Atom *>(list.bytes.data());
        const size_t count = list.bytes.size() / sizeof(Atom);
        for (size_t i = 0; i < count; ++i) {
            const Atom target = atoms[i];
            // These targets belong to the selection protocol and are not content, so there is
            // nothing in them to keep.
            if (target == targets || target == saveTargets || target == multiple || target == timestamp)
                continue;
            char *name = XGetAtomName(display, target);
            // By convention, converting to DELETE makes the owner delete the selected content, so
            // asking for it would change the other application.
            const bool action = name && std::string(name) == "DELETE";
            if (name)
                XFree(name);
            Saved one;
            if (!action && convert(target, one))
                saved.push_back(std::move(one));
        }
    }
    // Ownership changes only after every format has been read: from here on, conversions of the
    // clipboard would come to this window instead of the application that holds the data. The
    // reply follows later still, because the requestor may exit as soon as it gets it.
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // An answer without a property tells the requestor that nothing was saved.
    reply.xselection.property = saved.empty() ? None : request.property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
    std::printf("saved %zu\n", saved.size());
    std::fflush(stdout);
}

void serve(const XSelectionRequestEvent &request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Stays None unless a branch below writes data, so a format that was not saved is refused.
    reply.xselection.property = None;
    // Older clients may send no property; the convention is then to use the target atom as the
    // property name.
    const Atom into = request.property == None ? request.target : request.property;
    if (request.target == targets) {
        // The list names TARGETS itself first, so two saved formats give three atoms.
        std::vector<Atom> offered{targets};
        for (const Saved &one : saved)
            offered.push_back(one.target);
        XChangeProperty(display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(offered.data()), int(offered.size()));
        reply.xselection.property = into;
    } else {
        for (const Saved &one : saved) {
            if (one.target != request.target)
                continue;
            const size_t unit = one.format == 32 ? sizeof(long) : one.format == 16 ? sizeof(short) : 1;
            // Xlib expects a count of items, not bytes, which undoes the sizing in convert(): 24
            // bytes of format 32 with an 8-byte long are 3 items.
            XChangeProperty(display, request.requestor, into, one.type, one.format, PropModeReplace,
                            one.bytes.data(), int(one.bytes.size() / unit));
            reply.xselection.property = into;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    // The window is never mapped. It only serves as selection owner and as the place where
    // converted data arrives.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    targets = XInternAtom(display, "TARGETS", False);
    property = XInternAtom(display, "VARNELO_E2E_SAVED", False);
    incr = XInternAtom(display, "INCR", False);
    multiple = XInternAtom(display, "MULTIPLE", False);
    timestamp = XInternAtom(display, "TIMESTAMP", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    // XSetSelectionOwner reports no result, so the owner is read back before "ready" is printed.
    if (XGetSelectionOwner(display, manager) != window)
        return 1;
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the line.
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent &request = event.xselectionrequest;
            if (request.selection == manager && request.target == saveTargets)
                save(request);
            else if (request.selection == clipboard)
                serve(request);
        } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            saved.clear(); // someone copied something else
        }
    }
}
