#pragma once

#include "server/MessageWindow.h"

// Shows the backup service's message windows as MessageWindowDialog.
class QtMessageWindowFactory : public MessageWindowFactory
{
public:
    std::unique_ptr<MessageWindow> Show(const std::string &caption,
                                        const std::string &text) override;
};
