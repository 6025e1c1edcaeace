#pragma once

namespace engine::ecs {

// The hooks a system may implement; a system derives from the ones it needs.
// Init runs once, in pipeline order, after every system's fields have been injected.
class IInitSystem {
public:
    virtual ~IInitSystem() = default;
    virtual void Init() = 0;
};

// Run runs once per Systems::Run, in pipeline order.
class IRunSystem {
public:
    virtual ~IRunSystem() = default;
    virtual void Run() = 0;
};

// Destroy runs once, in pipeline order, when the pipeline is destroyed.
class IDestroySystem {
public:
    virtual ~IDestroySystem() = default;
    virtual void Destroy() = 0;
};

}  // namespace engine::ecs
