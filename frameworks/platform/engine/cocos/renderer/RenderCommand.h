#pragma once

namespace cocos2d {

class Renderer;

// One unit of drawing queued while the scene is visited and run by Renderer::render. The renderer
// only points at a command: its owner keeps it alive until the queue has run.
class RenderCommand {
  public:
    virtual ~RenderCommand() = default;

    // Commands run in order of global z, those with equal values in queue order.
    float getGlobalOrder() const { return _globalOrder; }

    virtual void execute(Renderer* renderer) = 0;

  protected:
    RenderCommand() = default;
    float _globalOrder = 0;
};

} // namespace cocos2d
