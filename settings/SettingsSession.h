#pragma once

// One use of the settings store (settings/SettingsStore.h), opened when the session is made and
// closed by its owner, or by its end where the owner does not:
//
//     try {
//         SettingsSession settings;
//         if (settings.IsOpen()) {
//             WriteSetting(kToolsFolderKey, folder);
//             settings.Close(); // a file that cannot be written back throws here
//         }
//     } catch (const IniFileError &failure) {
//         ... report failure.what() ...
//     }
//
// Making one opens the store as OpenSettings does: a missing file leaves the session closed after
// the store's warning, a file that cannot be read throws IniFileError. Close writes both files back
// as CloseSettings does and throws its IniFileError; it is the place to learn of a failed write.
// A session whose scope ends without Close closes the store then and shows a failed write in the
// settings' error box, since a destructor must not throw. One left by an exception leaves the store
// as the exception found it, for the next open or the store's end step to write back, so that the
// exception's report comes first.
class SettingsSession
{
public:
    SettingsSession();
    ~SettingsSession();
    SettingsSession(const SettingsSession &) = delete;
    SettingsSession &operator=(const SettingsSession &) = delete;

    // Whether the store opened and this session has not closed it.
    bool IsOpen() const { return m_open; }
    // Writes back and releases both files, once; later calls do nothing.
    void Close();

private:
    bool m_open = false;
    int m_exceptionsAtOpen = 0;
};
