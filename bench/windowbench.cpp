// SPDX-License-Identifier: GPL-3.0-or-later
// The figures a user sees: the real program, started afresh for every figure, in a real
// window on the X display it is given (scripts/bench.sh makes one with a window manager).
// Keys go in as the window system delivers them (XTEST), and each is timed to the first
// repaint of the editor's window that follows it (the X DAMAGE extension); an open is
// timed from the program's start to the first repaint after the caption names the file,
// beside a plain read() of the same bytes in the same run.
//
// Usage: tapestrel_window_bench --program PATH [--runs N] [--dir DIR] [--only NAME,...]
// The groups are start, open, keys and lines; largest (the largest document the editor
// takes, 1 GiB of lines, with the editor's peak memory) runs only when named, as it
// writes a file of that size.
#include "version.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it; Editor copies the entries
// from here for the process it starts.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The default for to is evaluated afresh at each call, so msSince(start) alone gives the time
// elapsed up to now.
double msSince(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "tapestrel_window_bench: %s\n", why.c_str());
    std::exit(1);
}

// Keysyms of the keys the figures use.
constexpr xcb_keysym_t keyX = 0x78, keyEnd = 0xff57, keyControl = 0xffe3, keyReturn = 0xff0d,
                       keyA = 0x61, keyG = 0x67;

// One connection to the display, watching the windows of one program.
class Display {
public:
    // Everything the event handling relies on is settled here once: both extensions, the atoms and
    // the event mask on the root window. A display lacking an extension ends the run before any
    // editor is started.
    Display()
    {
        // xcb_connect gives back a connection object even on failure, so the error is asked for
        // separately. The null name means the display in DISPLAY.
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            fail("cannot open the display (DISPLAY, XAUTHORITY)");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // This reply belongs to the connection's cache and must not be freed, unlike the version
        // reply below.
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the display has no DAMAGE extension");
        m_damageEvent = damage->first_event;
        // DAMAGE wants the client to state its version before any other request; the answer is
        // waited for but its numbers are not used.
        auto *version = xcb_damage_query_version_reply(
            m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr);
        std::free(version);
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_c, &xcb_test_id);
        if (!xtest || !xtest->present)
            fail("the display has no XTEST extension");
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_clientList = atom("_NET_CLIENT_LIST");
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        // A new window is noticed through the root's client list property, so without this mask
        // lookForWindow() would not be called.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~Display()
    {
        // The key table refers to the connection, so it is freed while that is still open.
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }

    // Forgets the window of the last program.
    void reset()
    {
        // The window may have gone with its process. An error the server then sends arrives in
        // waitUntil() as an event of type 0, which handle() passes over.
        if (m_damage != XCB_NONE)
            xcb_damage_destroy(m_c, m_damage);
        m_damage = XCB_NONE;
        m_window = XCB_NONE;
        m_name.clear();
        m_lastDamage.reset();
        xcb_flush(m_c);
    }

    // Waits for events until done() holds or the timeout passes; false on timeout.
    bool waitUntil(const std::function<bool()> &done, double timeoutMs)
    {
        // The queue is emptied before done() is asked, so the test sees the effect of every event
        // that has arrived. done() is asked at least once, even with a timeout of zero.
        const auto start = Clock::now();
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                handle(event);
                std::free(event);
            }
            // xcb_poll_for_event returns null both for an empty queue and for a broken connection;
            // only this check tells them apart.
            if (xcb_connection_has_error(m_c))
                fail("the display went away");
            if (done())
                return true;
            const double left = timeoutMs - msSince(start);
            if (left <= 0)
                return false;
            // One sleep lasts from 1 to 50 ms: 600 ms left sleeps at most 50, and 0.4 ms left
            // would round down to 0 and spin, so it becomes 1. An event ends the sleep early.
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, std::max(1, int(std::min(left, 50.0))));
        }
    }

    // Watches for the window of the process pid.
    void watchFor(pid_t pid) { m_pid = pid; }
    xcb_window_t window() const { return m_window; }
    const std::string &name() const { return m_name; }
    // When the window was last repainted, since it was found or since clearDamage().
    std::optional<Clock::time_point> lastDamage() const { return m_lastDamage; }
    // Only the noted time is dropped; the damage object stays, so the next repaint is still
    // reported.
    void clearDamage() { m_lastDamage.reset(); }

    void focus()
    {
        // XTEST keys go to whichever window has the focus, so this must come before key(), and
        // only once window() has been found.
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

    // Presses and releases a key, with Control held when asked; returns when the press went.
    Clock::time_point key(xcb_keysym_t symbol, bool control = false)
    {
        // Both codes are looked up before anything is sent: the lookup stays out of the timing,
        // and a missing key fails while Control is not yet held down.
        const xcb_keycode_t code = keycode(symbol);
        const xcb_keycode_t ctrl = keycode(keyControl);
        if (control)
            fake(XCB_KEY_PRESS, ctrl);
        fake(XCB_KEY_PRESS, code);
        xcb_flush(m_c);
        // Taken once the press has been flushed and before the release is queued, so the release
        // adds nothing to the figure.
        const auto sent = Clock::now();
        fake(XCB_KEY_RELEASE, code);
        if (control)
            fake(XCB_KEY_RELEASE, ctrl);
        xcb_flush(m_c);
        return sent;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        // The 0 asks for the atom to be created if nobody has used the name yet, so a missing
        // window manager does not show up as a failure here.
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!reply)
            fail(std::string("no atom ") + name);
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }
    xcb_keycode_t keycode(xcb_keysym_t symbol)
    {
        // The list ends with XCB_NO_SYMBOL and is ours to free. The first code is taken and no
        // Shift is pressed, so symbols must be ones the bare key gives.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        if (!codes || *codes == XCB_NO_SYMBOL)
            fail("the keyboard has no key for a symbol the benchmark types");
        const xcb_keycode_t code = *codes;
        std::free(codes);
        return code;
    }
    void fake(uint8_t type, xcb_keycode_t code)
    {
        // This only queues the event; key() decides when to flush. XCB_CURRENT_TIME as the time
        // means without delay.
        xcb_test_fake_input(m_c, type, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    }
    std::vector<uint8_t> property(xcb_window_t w, xcb_atom_t a, xcb_atom_t type)
    {
        // The length is counted in units of four bytes, so up to 262144 bytes are read. A missing
        // property, another type or a window that has gone all end as an empty vector, which
        // callers take as nothing found.
        auto *reply =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, a, type, 0, 1 << 16), nullptr);
        std::vector<uint8_t> bytes;
        if (reply) {
            const auto *data = static_cast<const uint8_t *>(xcb_get_property_value(reply));
            bytes.assign(data, data + xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return bytes;
    }
    void readName()
    {
        const std::vector<uint8_t> bytes = property(m_window, m_nameAtom, m_utf8);
        m_name.assign(bytes.begin(), bytes.end());
    }
    void lookForWindow()
    {
        const std::vector<uint8_t> list = property(m_root, m_clientList, XCB_ATOM_WINDOW);
        // Window ids are four bytes each: a list of 12 bytes is read at 0, 4 and 8. The first
        // window whose pid matches is taken.
        for (size_t i = 0; i + 4 <= list.size(); i += 4) {
            xcb_window_t w;
            std::memcpy(&w, list.data() + i, 4);
            const std::vector<uint8_t> pid = property(w, m_pidAtom, XCB_ATOM_CARDINAL);
            // A window that states no pid leaves this at 0, which is never the id of a spawned
            // process, so it is skipped.
            uint32_t value = 0;
            if (pid.size() >= 4)
                std::memcpy(&value, pid.data(), 4);
            if (pid_t(value) != m_pid)
                continue;
            m_window = w;
            // Asked for before the caption is read: a change in between is then either in the text
            // read or announced by an event, and cannot be missed.
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask);
            m_damage = xcb_generate_id(m_c);
            // At this level the server reports once when the damaged region stops being empty,
            // then stays silent until handle() empties it again.
            xcb_damage_create(m_c, m_damage, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(m_c);
            readName();
            return;
        }
    }
    void handle(xcb_generic_event_t *event)
    {
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_property_notify_event_t *>(event);
            // The client list matters only until a window is found; later windows of the same
            // process, such as a dialog, do not replace it.
            if (e->window == m_root && e->atom == m_clientList && m_window == XCB_NONE)
                lookForWindow();
            else if (e->window == m_window && e->atom == m_nameAtom)
                readName();
        } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            // A report still queued for the previous editor's window carries another damage id and
            // is dropped here.
            if (e->damage == m_damage) {
                // The time is the moment the report is handled here, on the same clock as key()
                // and Editor::started, so the two can be subtracted.
                m_lastDamage = Clock::now();
                // Empties the region. Without this the first repaint would be the only one ever
                // reported.
                xcb_damage_subtract(m_c, m_damage, XCB_NONE, XCB_NONE);
                xcb_flush(m_c);
            }
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t *m_symbols = nullptr;
    // The server hands out event numbers for extensions, so the base is kept from the constructor
    // and added to XCB_DAMAGE_NOTIFY.
    uint8_t m_damageEvent = 0;
    xcb_atom_t m_clientList = XCB_NONE, m_pidAtom = XCB_NONE, m_nameAtom = XCB_NONE,
               m_utf8 = XCB_NONE;
    pid_t m_pid = 0;
    // XCB_NONE until lookForWindow() finds the window; m_damage and m_name are filled in the same
    // step and cleared with it in reset().
    xcb_window_t m_window = XCB_NONE;
    xcb_damage_damage_t m_damage = XCB_NONE;
    std::string m_name;
    std::optional<Clock::time_point> m_lastDamage;
};

// The editor's caption for a document.
std::string captionFor(const std::string &path)
{
    // readyAfter() compares for equality, so this must match the editor's caption to the letter;
    // with an empty path it ends in "Untitled". Any difference shows as a timeout.
    return "HTML Tapestrel " TAPESTREL_VERSION " - " +
           (path.empty() ? std::string("Untitled") : path);
}

// A fresh editor process with folders of its own, so no settings or kept texts carry over.
class Editor {
public:
    Editor(Display &display, const std::string &program, const std::string &home,
           const std::string &file)
        : m_display(display)
    {
        // The old window must be forgotten before the new process is watched, or its caption and
        // repaints could be taken for the new one's.
        display.reset();
        // The editor before this one was killed after typing: its journal would be
        // offered back at this start, and the question would hold the window.
        for (const char *folder : {"/state", "/cache", "/runtime"}) {
            // Emptied and made anew for each start, open to the owner alone, as XDG requires of
            // the runtime folder.
            std::filesystem::remove_all(home + folder);
            ::mkdir((home + folder).c_str(), 0700);
        }
        // Names are compared with their equals sign and only at the start of the entry, so HOME=
        // does not catch a longer name such as HOMEPAGE=. The old entries go because a second one
        // of the same name could be passed over.
        auto replaced = [](const std::string &entry) {
            for (const char *name : {"XDG_STATE_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=",
                                     "XDG_RUNTIME_DIR=", "HOME=", "QT_QPA_PLATFORM="})
                if (entry.rfind(name, 0) == 0)
                    return true;
            return false;
        };
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e)
            if (!replaced(*e))
                env.push_back(*e);
        env.push_back("HOME=" + home);
        env.push_back("XDG_STATE_HOME=" + home + "/state");
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("XDG_CACHE_HOME=" + home + "/cache");
        env.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
        env.push_back("QT_QPA_PLATFORM=xcb");
        // These hold bare pointers into env, so every entry must be in place before the first is
        // taken: a later push_back could move the strings.
        std::vector<char *> envp, argv;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // argv wants writable characters, hence the copies. The separator is there so that a path
        // beginning with a dash is not read as an option.
        std::string prog = program, sep = "--", path = file;
        argv.push_back(prog.data());
        if (!file.empty()) {
            argv.push_back(sep.data());
            argv.push_back(path.data());
        }
        argv.push_back(nullptr);
        // Read right before the spawn, so that clearing folders and building the environment are
        // not counted.
        started = Clock::now();
        // The program is given as a path and is not searched for in PATH. The error is the return
        // value itself, with zero for success.
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            fail("cannot start " + program);
        display.watchFor(m_pid);
    }
    // Killed rather than closed, so changed text raises no question. Waiting for its end matters:
    // the next Editor clears the folders this process was using.
    ~Editor()
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_display.reset();
    }

    // Milliseconds from the start to the first repaint after the caption became caption.
    double readyAfter(const std::string &caption, double timeoutMs)
    {
        bool named = false;
        if (!m_display.waitUntil(
                [&] {
                    // The first match is latched and earlier repaints are dropped. With a first
                    // paint at 80 ms, the caption at 300 and a repaint at 320, the result is 320.
                    if (!named && m_display.window() != XCB_NONE && m_display.name() == caption) {
                        named = true;
                        m_display.clearDamage();
                    }
                    return named && m_display.lastDamage().has_value();
                },
                timeoutMs))
            fail("the editor did not show \"" + caption + "\" in time");
        return msSince(started, *m_display.lastDamage());
    }

    // The most memory the process has held, in bytes (VmHWM).
    double peakBytes() const
    {
        // Works only while the process is alive, so callers ask before the Editor goes out of
        // scope.
        FILE *f = std::fopen(("/proc/" + std::to_string(m_pid) + "/status").c_str(), "r");
        if (!f)
            fail("cannot read the editor's status");
        char line[256];
        // Stays at -1 if no line matches. For a line "VmHWM: 51200 kB", atof skips the blanks and
        // stops at the unit, and the result is 51200 * 1024 = 52428800 bytes.
        double kib = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::atof(line + 6);
        std::fclose(f);
        if (kib < 0)
            fail("the editor's status holds no VmHWM");
        return kib * 1024;
    }

    Clock::time_point started;

private:
    Display &m_display;
    pid_t m_pid = 0;
};

// Lets the window settle: no repaint for quietMs (the caret's blink aside, which the key
// that follows restarts).
void settle(Display &display, double quietMs = 120)
{
    // A wait that times out is the quiet sought. The number of rounds is bounded, so a window that
    // never stops painting delays the run by about 12 seconds at the default instead of hanging
    // it; the caller is not told.
    for (int i = 0; i < 100; ++i) {
        display.clearDamage();
        if (!display.waitUntil([&] { return display.lastDamage().has_value(); }, quietMs))
            return;
    }
}

// A key timed to the first repaint after it. The caret blinks: the key goes just after a
// blink, so the next one is half a second away, and typing starts the blink afresh.
double timedKey(Display &display, xcb_keysym_t symbol, bool control = false)
{
    settle(display);
    display.clearDamage();
    // The result is ignored on purpose: 600 ms is longer than the half second between blinks, and
    // if none comes the key simply goes afterwards.
    display.waitUntil([&] { return display.lastDamage().has_value(); }, 600);
    // Drops the blink just seen, which would otherwise count as the repaint that answers the key.
    display.clearDamage();
    const auto sent = display.key(symbol, control);
    if (!display.waitUntil([&] { return display.lastDamage().has_value(); }, 60000))
        fail("no repaint after a key");
    return msSince(sent, *display.lastDamage());
}

// Times the whole of open, stat, allocation, read and close. It is the yardstick for the open
// figures.
double rawRead(const std::string &path)
{
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot read " + path);
    struct stat st {};
    ::fstat(fd, &st);
    // The array is left uninitialised, so no time goes into filling it first. The extra byte keeps
    // the size above zero for an empty file.
    std::unique_ptr<char[]> buffer(new char[size_t(st.st_size) + 1]);
    size_t done = 0;
    while (done < size_t(st.st_size)) {
        // A read may return fewer bytes than asked for, so the loop goes on from where it stopped;
        // end of file or an error ends it.
        const ssize_t n = ::read(fd, buffer.get() + done, size_t(st.st_size) - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return msSince(start);
}

void writeFile(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    // The result of fclose counts too, as buffered bytes may reach the disk only then. The order
    // of the tests means it is called only after a complete write.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f))
        fail("cannot write " + path);
}

// A page of ordinary lines (about 60 bytes each, CR LF), size bytes.
std::string page(size_t size)
{
    // The three lines are 59, 67 and 53 bytes long, 179 together, so about 60 on average. main()
    // divides by 60 to find the middle line, so the two must change together.
    static const char *const lines[] = {
        "<P>The roses came out in <B>June</B> this year; the beans\r\n",
        "are <I>nearly</I> ready, and the <A HREF=\"peas.htm\">peas</A> too.\r\n",
        "<LI> Runner beans, sweet peas and a row of lettuces\r\n",
    };
    std::string text;
    text.reserve(size + 100);
    for (size_t i = 0; text.size() < size; ++i)
        text += lines[i % 3];
    // The loop overshoots by less than one line, which the spare 100 bytes hold; the cut gives the
    // exact size and may fall inside a tag.
    text.resize(size);
    return text;
}

// One line of prose with tags, size bytes, no line end.
std::string proseLine(size_t size)
{
    static const char *const words[] = {"the ",   "garden ", "<B>roses</B> ", "came ",
                                        "out ",   "in ",     "June, ",        "and ",
                                        "beans ", "&amp; ",  "peas. "};
    std::string text;
    text.reserve(size + 20);
    // The 11 is the number of entries in words and must follow it. The longest has 13 characters,
    // so the overshoot fits the 20 spare bytes.
    for (size_t i = 0; text.size() < size; ++i)
        text += words[i % 11];
    text.resize(size);
    return text;
}

// The figure's text is also its key, so each run adds to the same row. Only the open figures fill
// limits, with the raw read of the same run, and printing picks its format by that.
struct Row {
    std::string figure;
    std::vector<double> values;
    std::vector<double> limits;
};

// Takes a copy, so sorting leaves the row in order of runs. {5, 1, 9} gives 5 and {1, 3, 5, 9}
// gives 4; no values give 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string program, dir, only;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so the loop does not take it for an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(a + " wants a value");
            return argv[++i];
        };
        // A run count below one, or one atoi cannot read, becomes 1. The list for --only is
        // wrapped in commas so that wanted() matches whole names: "open,keys" becomes
        // ",open,keys," and is searched for ",open,".
        if (a == "--program")
            program = value();
        else if (a == "--runs")
            runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--dir")
            dir = value();
        else if (a == "--only")
            only = "," + value() + ",";
        else
            fail("usage: tapestrel_window_bench --program PATH [--runs N] [--dir DIR] "
                 "[--only start,open,keys,lines,largest]");
    }
    if (program.empty())
        fail("--program names the editor to start");
    if (dir.empty()) {
        // An empty TMPDIR counts as unset.
        const char *tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tapestrel-window-bench";
    }
    ::mkdir(dir.c_str(), 0700);
    const std::string home = dir + "/home";
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "/runtime").c_str(), 0700);
    auto wanted = [&](const char *group) {
        return only.empty() || only.find(std::string(",") + group + ",") != std::string::npos;
    };

    Display display;
    std::vector<Row> rows;
    // Finds the row or appends it. The reference is good only until another new figure is added,
    // since the vector may then move its rows.
    auto row = [&](const std::string &figure) -> Row & {
        for (Row &r : rows)
            if (r.figure == figure)
                return r;
        rows.push_back({figure, {}, {}});
        return rows.back();
    };

    struct Sample {
        std::string name, path;
        size_t size;
        bool line;
        bool largest = false;
    };
    std::vector<Sample> samples;
    for (size_t mb : {1, 10, 100})
        samples.push_back({std::to_string(mb) + " MB", dir + "/page-" + std::to_string(mb) + ".htm",
                           mb * 1000 * 1000, false});
    for (size_t mb : {1, 20})
        samples.push_back({"a " + std::to_string(mb) + " MB single line of prose",
                           dir + "/line-" + std::to_string(mb) + ".htm", mb * 1000 * 1000, true});
    // Not asked through wanted(), which says yes to everything when --only is absent.
    const bool largest = only.find(",largest,") != std::string::npos;
    if (largest)
        samples.push_back({"1 GiB", dir + "/page-1GiB.htm", size_t(1) << 30, false, true});
    for (const Sample &s : samples) {
        struct stat st {};
        // A file of the right size is kept from an earlier run without looking at its contents.
        // After a change to page() or proseLine() the old files must be deleted to take effect.
        if (::stat(s.path.c_str(), &st) != 0 || size_t(st.st_size) != s.size)
            writeFile(s.path, s.line ? proseLine(s.size) : page(s.size));
    }

    for (int run = 0; run < runs; ++run) {
        double emptyPeak = 0;
        // The empty editor also runs for largest alone, because the memory figure needs emptyPeak.
        // The braces end this process before the next is started.
        if (wanted("start") || largest) {
            Editor editor(display, program, home, {});
            const double ready = editor.readyAfter(captionFor({}), 30000);
            if (wanted("start"))
                row("program start to first painted window").values.push_back(ready);
            emptyPeak = editor.peakBytes();
        }
        for (const Sample &s : samples) {
            // The largest sample and the single lines each follow their own group; the pages run
            // for open or keys. A document has to be opened to be typed in, so its open figure is
            // recorded either way.
            if (s.largest ? !largest
                : s.line  ? !wanted("lines")
                          : !(wanted("open") || wanted("keys")))
                continue;
            // Reading the file first normally leaves it in the system's cache, so the editor's
            // open is then not waiting for the disk.
            const double raw = rawRead(s.path);
            Editor editor(display, program, home, s.path);
            const double open = editor.readyAfter(captionFor(s.path), 600000);
            Row &r = row("open " + s.name + " from start to first paint");
            // Both vectors are filled before row() is called again, as that could move r.
            r.values.push_back(open);
            r.limits.push_back(raw);
            if (s.largest) {
                // Beside the empty editor's, in the same run: what the document costs.
                Row &m = row("peak memory after opening " + s.name + ", per byte (B/B)");
                // With 100 MiB for the empty editor and 2148 MiB after opening 1024 MiB, this
                // gives 2.00. It is taken before any typing, so keys add nothing to it.
                m.values.push_back((editor.peakBytes() - emptyPeak) / double(s.size));
            }
            display.focus();
            settle(display, 300);
            if (s.line) {
                // Not recorded: the first key in a new place may carry work done once, and the
                // steady figure is for the key after it.
                timedKey(display, keyX);
                row("typed key at the start of " + s.name + ", steady")
                    .values.push_back(timedKey(display, keyX));
                row("Ctrl+End in " + s.name + ", first repaint")
                    .values.push_back(timedKey(display, keyEnd, true));
                // Ctrl+End has moved the caret, so one key is again spent before the steady one.
                timedKey(display, keyX);
                row("typed key at the end of " + s.name + ", steady")
                    .values.push_back(timedKey(display, keyX));
                continue;
            }
            if (!wanted("keys") && !s.largest)
                continue;
            row("typed key at the start of " + s.name).values.push_back(timedKey(display, keyX));
            // To the middle with Go to Line: its box holds the caret's line, selected anew.
            const size_t middleLine = s.size / 60 / 2;
            // These keys only travel and are not timed. For the 1 MB page the line typed is
            // 1000000 / 60 / 2 = 8333. The wait after Ctrl+G lets the box appear before it is
            // typed in.
            display.key(keyG, true);
            settle(display, 300);
            // Selects what the box holds, so the digits replace it. A digit's character code is
            // also its keysym, which lets the loop pass it on as it is.
            display.key(keyA, true);
            for (char digit : std::to_string(middleLine))
                display.key(xcb_keysym_t(digit));
            display.key(keyReturn);
            settle(display, 300);
            // Here the first key after the jump is a figure of its own, unlike for the single
            // lines.
            row("first key in the middle of " + s.name).values.push_back(timedKey(display, keyX));
            row("typed key in the middle of " + s.name + ", steady")
                .values.push_back(timedKey(display, keyX));
            row("Ctrl+End in " + s.name + ", first repaint")
                .values.push_back(timedKey(display, keyEnd, true));
            row("first key at the end of " + s.name).values.push_back(timedKey(display, keyX));
        }
    }

    std::printf(
        "| figure (real window, median of %d fresh processes) | editor | raw read | ratio |\n",
        runs);
    std::printf("|---|---|---|---|\n");
    for (const Row &r : rows) {
        const double value = median(r.values);
        // Must be tested before the empty limits, which a memory row has too. The 6 cut off below
        // is the length of " (B/B)" with its space.
        if (r.figure.find("(B/B)") != std::string::npos) {
            std::printf("| %s | %.2f B/B | – | – |\n",
                        r.figure.substr(0, r.figure.size() - 6).c_str(), value);
        } else if (r.limits.empty()) {
            std::printf("| %s | %.2f ms | – | – |\n", r.figure.c_str(), value);
        } else {
            // The ratio is that of the two medians, not the median of each run's ratio: 30 ms
            // against 10 ms prints 3.00. A raw time of zero prints 0.00 rather than dividing.
            const double limit = median(r.limits);
            std::printf("| %s | %.1f ms | %.1f ms | %.2f× |\n", r.figure.c_str(), value, limit,
                        limit > 0 ? value / limit : 0.0);
        }
    }
    return 0;
}
