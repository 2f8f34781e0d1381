#pragma once

#include <string>

#include "base/EventCustom.h"

// A player event: a custom event with a kind number and a data string.
class AppEvent : public cocos2d::EventCustom {
  public:
    AppEvent(const std::string& eventName, int type) : EventCustom(eventName), _eventType(type) {}

    int getEventType() const { return _eventType; }
    void setDataString(const std::string& data) { _dataString = data; }
    const std::string& getDataString() const { return _dataString; }

  private:
    int _eventType;
    std::string _dataString;
};
