#pragma once

class ControllerTree;
class Settings;

// The features that work on entries (year reports, the package) open once the first entry is
// in the books: stored in the entry window, or taken over by an import.
namespace FirstSteps {

// Whether the first steps are done: the flag the entry window sets when it stores, or else
// entries already in the current client's books (books begun by an import, or brought along).
bool done(const Settings &settings, const ControllerTree &controllers);

// An import has appended `appended` entries: with one or more the first steps are done.
void noteImported(Settings &settings, int appended);

} // namespace FirstSteps
