#pragma once

#include <QStringList>

class Settings;

// Starts a calculator: the program of the setting `calculatorCommand`, else the first known
// calculator on PATH. When none is found or the start fails the user is told; nothing
// pretends a start.
namespace CalculatorLauncher {

QStringList knownCalculators();
// The command line to start; empty when there is none.
QStringList command(const Settings &settings);
bool launch(const Settings &settings);

} // namespace CalculatorLauncher
