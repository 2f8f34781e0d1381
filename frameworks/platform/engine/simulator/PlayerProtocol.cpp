/*
 * Keeps the most recently constructed player-services object in a file-level pointer, which is
 * cleared when that object is destroyed.
 */
#include "PlayerProtocol.h"

namespace player {

namespace {
PlayerProtocol* g_instance = nullptr;
}

PlayerProtocol::PlayerProtocol() {
    g_instance = this;
}

PlayerProtocol::~PlayerProtocol() {
    if (g_instance == this) g_instance = nullptr;
}

PlayerProtocol* PlayerProtocol::getInstance() {
    return g_instance;
}

} // namespace player
