// FakeWindowSystem: the in-memory window system that tests use in place of user32 or the MPRIS
// bridge. One mutex guards the windows and the records; responders run outside it.
#include "FakeWindowSystem.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// Keeps a list of pretend windows and answers searches, text reads and messages from it, recording
// searches and messages for the test to inspect. A test adds windows and sets their answers or
// responders, then the code under test calls findWindow, windowText and sendMessage. A removed
// window stays in the list marked as closed, and lookups treat it as missing. The find helpers
// take no lock, so their callers must already hold the mutex. A scoped object at the end installs
// a window system as the default and puts the former one back.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// FindWindowA's comparison: a null name matches everything, otherwise equal without case.
bool nameMatches(const char *wanted, const std::string &actual)
{
    if (!wanted)
        return true;
    // An empty name is no wildcard: it matches only an empty string. The sizes are compared first
    // because std::equal reads as many characters from actual as w has.
    const std::string w(wanted);
    return w.size() == actual.size()
        && std::equal(w.begin(), w.end(), actual.begin(),
            [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}
} // namespace

// Gives null for unknown and closed windows alike. Use the pointer only while the lock is held,
// since another thread may change or close the window afterwards.
FakeWindowSystem::Window *FakeWindowSystem::find(WindowHandle window)
{
    for (Window &w : m_windows) {
        if (w.handle == window)
            return w.open ? &w : nullptr;
    }
    return nullptr;
}

// The other overload only looks and changes nothing, so casting const away lets both share one
// search.
const FakeWindowSystem::Window *FakeWindowSystem::find(WindowHandle window) const
{
    return const_cast<FakeWindowSystem *>(this)->find(window);
}

WindowHandle FakeWindowSystem::addWindow(const std::string &className, const std::string &title)
{
    return addWindow(className, title, title);
}

WindowHandle FakeWindowSystem::addWindow(
    const std::string &className, const std::string &title, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Window w;
    w.handle = m_nextHandle;
    // Handles only step upwards and closed windows keep their entries, so a stale handle does not
    // reach a window added later.
    m_nextHandle += 0x10;
    w.className = className;
    w.title = title;
    w.text = text;
    m_windows.push_back(std::move(w));
    return m_windows.back().handle;
}

void FakeWindowSystem::removeWindow(WindowHandle window)
{
    // A responder may own objects whose destructors call back into this class, which would
    // deadlock on the mutex if they ran under the lock.
    Responder dropped; // destroyed after the lock is released
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Window *w = find(window)) {
            w->open = false;
            w->answers.clear();
            dropped = std::move(w->responder);
            // A moved-from function object need not be empty, so it is emptied explicitly.
            w->responder = nullptr;
        }
    }
}

void FakeWindowSystem::removeAllWindows()
{
    std::vector<Responder> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Window &w : m_windows) {
            w.open = false;
            w.answers.clear();
            dropped.push_back(std::move(w.responder));
            w.responder = nullptr;
        }
    }
}

bool FakeWindowSystem::exists(WindowHandle window) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return find(window) != nullptr;
}

// Replaces the text as well, so a text that should differ from the title has to be set after it.
void FakeWindowSystem::setTitle(WindowHandle window, const std::string &title)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Window *w = find(window)) {
        w->title = title;
        w->text = title;
    }
}

void FakeWindowSystem::setText(WindowHandle window, const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Window *w = find(window))
        w->text = text;
}

void FakeWindowSystem::setTextReadable(WindowHandle window, bool readable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Window *w = find(window))
        w->readable = readable;
}

void FakeWindowSystem::setAnswer(WindowHandle window, unsigned message, std::uintptr_t wParam,
    std::intptr_t lParam, std::intptr_t answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The whole triple is the key: the same message with another lParam gets the default answer,
    // and setting the same triple again replaces its answer.
    if (Window *w = find(window))
        w->answers[std::make_tuple(message, wParam, lParam)] = answer;
}

void FakeWindowSystem::setDefaultAnswer(WindowHandle window, std::intptr_t answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Window *w = find(window))
        w->defaultAnswer = answer;
}

// While a window has a responder, its table of answers and its default are not consulted; an empty
// responder brings them back into use.
void FakeWindowSystem::setResponder(WindowHandle window, Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Window *w = find(window))
        std::swap(w->responder, responder); // the old one is destroyed after the lock goes
}

std::vector<FakeWindowSystem::Message> FakeWindowSystem::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<FakeWindowSystem::Message> FakeWindowSystem::messagesTo(WindowHandle window) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Message> result;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(result),
        [window](const Message &m) { return m.window == window; });
    return result;
}

// The swap hands over the records and empties the list under one lock. With messages() followed by
// clearMessages(), a message arriving between the two calls would be lost.
std::vector<FakeWindowSystem::Message> FakeWindowSystem::takeMessages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Message> result;
    result.swap(m_messages);
    return result;
}

std::size_t FakeWindowSystem::messageCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

void FakeWindowSystem::clearMessages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

bool FakeWindowSystem::waitForMessageCount(
    std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before waiting, so a count already reached returns true at once. It
    // counts the messages held now: after three messages and a clearMessages(), waiting for 1
    // needs a fourth.
    return m_messageArrived.wait_for(lock, timeout, [&] { return m_messages.size() >= count; });
}

std::vector<FakeWindowSystem::Search> FakeWindowSystem::searches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searches;
}

void FakeWindowSystem::clearSearches()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searches.clear();
}

WindowHandle FakeWindowSystem::findWindow(const char *className, const char *title)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    WindowHandle result = 0;
    // The first open match in the order of adding wins, so a closed window does not hide a later
    // one of the same name.
    for (const Window &w : m_windows) {
        if (w.open && nameMatches(className, w.className) && nameMatches(title, w.title)) {
            result = w.handle;
            break;
        }
    }
    // Failed searches are recorded too, with result 0. The two flags tell a null name from an
    // empty one, as both are stored as an empty string.
    Search search;
    search.hasClassName = className != nullptr;
    search.className = className ? className : "";
    search.hasTitle = title != nullptr;
    search.title = title ? title : "";
    search.result = result;
    m_searches.push_back(std::move(search));
    return result;
}

std::string FakeWindowSystem::windowText(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Window *w = find(window);
    if (!w || !w->readable)
        return {};
    return w->text.substr(0, MaxWindowText);
}

std::intptr_t FakeWindowSystem::sendMessage(
    WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const Message sent { window, message, wParam, lParam };
    // The responder is copied out and called after the lock is released, so it may send messages
    // or even remove its own window. The copy keeps it alive if that happens.
    Responder responder;
    std::intptr_t answer = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the lookup, so messages to closed or unknown windows count as well. A
        // waiter can wake while the responder is still running.
        m_messages.push_back(sent);
        m_messageArrived.notify_all();
        const Window *w = find(window);
        if (!w)
            return 0;
        if (w->responder) {
            responder = w->responder;
        } else {
            const auto it = w->answers.find(std::make_tuple(message, wParam, lParam));
            answer = it != w->answers.end() ? it->second : w->defaultAnswer;
        }
    }
    return responder ? responder(sent) : answer;
}

// The window system is held by address and must outlive this object. Nested scopes must end in
// reverse order, since each restores the default it found.
ScopedDefaultWindowSystem::ScopedDefaultWindowSystem(WindowSystem &windowSystem)
{
    WindowSystem *current = &defaultWindowSystem();
    m_previous = current == &platformWindowSystem() ? nullptr : current;
    setDefaultWindowSystem(&windowSystem);
}

ScopedDefaultWindowSystem::~ScopedDefaultWindowSystem()
{
    setDefaultWindowSystem(m_previous);
}

std::ostream &operator<<(std::ostream &out, const FakeWindowSystem::Message &message)
{
    // Switching back to decimal keeps hex from spilling into the parameters and later output:
    // message 16 prints as 0x10, wParam 16 as 16.
    return out << "{window 0x" << std::hex << message.window << ", message 0x" << message.message
               << std::dec << ", wParam " << message.wParam << ", lParam " << message.lParam << "}";
}
