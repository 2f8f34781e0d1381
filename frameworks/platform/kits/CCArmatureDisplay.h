#pragma once

#include <memory>
#include <string>

#include "2d/Node.h"
#include "DBArmature.h"
#include "base/EventDispatcher.h"

namespace dragonBones {

// The node that shows an armature. Its armature's events are dispatched on the display's own event
// dispatcher, as custom events named after the event type with the EventObject as user data.
class CCArmatureDisplay : public cocos2d::Node {
  public:
    static CCArmatureDisplay* create(const std::string& armatureDataName);

    cocos2d::EventDispatcher* getEventDispatcher() const { return _dispatcher.get(); }
    Armature* getArmature() const { return _armature.get(); }
    // Dispatches an event of the given type for this display's armature.
    void dispatchDBEvent(const std::string& type);

  private:
    explicit CCArmatureDisplay(const std::string& armatureDataName);

    std::unique_ptr<Armature> _armature;
    std::unique_ptr<cocos2d::EventDispatcher> _dispatcher;
};

} // namespace dragonBones
