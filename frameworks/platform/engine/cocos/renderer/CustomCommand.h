#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace cocos2d {

// Calls func when the renderer runs the queue.
class CustomCommand : public RenderCommand {
  public:
    void init(float globalZOrder);
    void execute(Renderer* renderer) override;

    std::function<void()> func;
};

} // namespace cocos2d
