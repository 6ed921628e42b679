#pragma once

class QWidget;
class QXPopoverBackgroundView;

// The white background of a popover: laid once under all of the popup's contents, inside its
// frame, and kept the size of the popup.
namespace PopoverBackground {

// The popup's background, made on the first call.
QXPopoverBackgroundView *install(QWidget *popup);

} // namespace PopoverBackground
