#pragma once

#include "server/MessageWindow.h"

// Shows the backup service's message windows as MessageWindowDialog. Each repaint of a window also
// repaints the program's other windows and runs their timers, but takes no user input.
class QtMessageWindowFactory : public MessageWindowFactory
{
public:
    std::unique_ptr<MessageWindow> Show(const std::string &caption,
                                        const std::string &text) override;
};
