// The loop's last words on the LCD: when the loop ends normally it clears the LCD and writes a
// short end text in its middle, so the unit, which keeps what it was last sent, shows that Pelox
// has ended instead of a frozen clock and a stale title. A port lost or closed gets nothing.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "LcdText.h"
#include "SerialPort.h"

namespace {
// Latin-1, 6 dots a character, each centred on the 122 dots of a row.
constexpr const char *EndTitle = "Pelox arr\xEAt\xE9"; // "Pelox arrêté"
constexpr int EndTitleColumn = 25;
constexpr const char *EndGreeting = "Au revoir";
constexpr int EndGreetingColumn = 34;
} // namespace

void LoopEngine::sayGoodbye()
{
    if (!m_port || !m_port->isOpen() || m_port->lineLost())
        return;
    m_display->clearScreen(LcdAttempts);
    m_display->putText(EndTitle, 1, 1, EndTitleColumn, LcdAttempts);
    m_display->putText(EndGreeting, 0, 2, EndGreetingColumn, LcdAttempts);
}
