#pragma once

namespace cocos2d {

class Ref;

// What the engine asks of a script engine: forget objects that die while a script still holds them.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual void removeScriptObjectByObject(Ref* obj) = 0;
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    void setScriptEngine(ScriptEngineProtocol* engine) { _engine = engine; }
    ScriptEngineProtocol* getScriptEngine() const { return _engine; }
    void removeScriptEngine() { _engine = nullptr; }

private:
    ScriptEngineProtocol* _engine = nullptr;
};

} // namespace cocos2d
