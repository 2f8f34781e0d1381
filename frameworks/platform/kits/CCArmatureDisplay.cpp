/*
 * Builds a node that owns its armature and a private event dispatcher, and sends that armature's
 * events through the dispatcher.
 */
#include "CCArmatureDisplay.h"

namespace dragonBones {

CCArmatureDisplay::CCArmatureDisplay(const std::string& armatureDataName)
    : _armature(std::make_unique<Armature>(armatureDataName)),
      _dispatcher(std::make_unique<cocos2d::EventDispatcher>()) {}

CCArmatureDisplay* CCArmatureDisplay::create(const std::string& armatureDataName) {
    auto* display = new CCArmatureDisplay(armatureDataName);
    // The display is returned autoreleased, so a caller that keeps it must retain it.
    display->autorelease();
    return display;
}

void CCArmatureDisplay::dispatchDBEvent(const std::string& type) {
    // The event lives on the stack, so listeners may read it during dispatch but must not keep its
    // address.
    EventObject event;
    event.type = type;
    event.armature = _armature.get();
    _dispatcher->dispatchCustomEvent(type, &event);
}

} // namespace dragonBones
