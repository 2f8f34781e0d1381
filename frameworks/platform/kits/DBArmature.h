#pragma once

#include <string>

namespace dragonBones {

// The data of an armature as the kit loads it; only its name is carried here.
struct ArmatureData {
    std::string name;
};

// A skeleton instance built from its data.
class Armature {
  public:
    explicit Armature(const std::string& dataName) { _data.name = dataName; }
    const ArmatureData* getArmatureData() const { return &_data; }

  private:
    ArmatureData _data;
};

// What the kit dispatches for an armature event: the event's name and the armature it concerns.
struct EventObject {
    std::string type;
    Armature* armature = nullptr;
};

} // namespace dragonBones
