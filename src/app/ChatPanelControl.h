#pragma once

#include "PanelControl.h"

#include <memory>

class ChatViewModel;
class Platform;

// The writing panel for `vm`, created hidden.
std::unique_ptr<PanelControl> makeChatPanel(ChatViewModel &vm, Platform &platform);
