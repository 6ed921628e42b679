#pragma once

#include <QString>

// Cleaning of texts before they are written to files. Every writer of the program uses this one
// cleaner, so all files are trimmed the same way.
namespace TextCleaning {

// The text without the unassigned code points (general category Cn, noncharacters such as
// U+FFFF among them) at its beginning and its end. Characters inside the text stay, and so do
// blanks, line ends, other control characters and quotes at the ends. A surrogate pair counts as
// one code point; a lone surrogate is assigned (Cs) and stays. Holds no state: safe on any thread.
QString zapGremlinsInString(const QString &text);

} // namespace TextCleaning
