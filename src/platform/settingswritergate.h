#pragma once

// Holds the settings' background writer inside its writes, so that tests can act while a write
// is under way. The program never closes it.
class SettingsWriterGate
{
public:
    // From now on the writer stops in each write, with the changes taken and the file not yet
    // read or written, until the gate opens.
    static void close();
    // Lets the write held at the closed gate go on; the next one stops again.
    static void passOne();
    static void open();
    // Waits until the writer stands at the closed gate; false when it did not come in `ms`.
    static bool waitUntilHeld(int ms);
    // Background writes ended (written or failed) since the program started.
    static int writesEnded();
    // Waits, without turning the event loop, until `count` writes have ended; false when they did
    // not in `ms`.
    static bool waitUntilEnded(int count, int ms);

    // For the writer.
    static void pass();
    static void ended();
};
