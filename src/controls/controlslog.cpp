/*
 * Defines the logging category under which the controls write their warnings.
 */
#include "controls/controlslog.h"

Q_LOGGING_CATEGORY(lcControls, "kolvar.controls")
