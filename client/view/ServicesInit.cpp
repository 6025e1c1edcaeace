/*
 * Fills the service registry and creates the persistent objects behind it, each step first
 * checking whether its result already exists. Once all are in place, a later Awake in the same
 * process keeps them and only sets the frame rate again.
 */
#include "client/view/ServicesInit.h"

#include <memory>

#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/SaveNotice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "shared/Service.h"

namespace Client {

GS_REGISTER_COMPONENT(ServicesInit);

namespace {
// The behaviours live on a persistent object for the whole process: register them without
// handing the registry ownership.
template <class T>
std::shared_ptr<T> Unowned(T* object) {
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // never deletes, so the object must outlive its registration.
    return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}
}  // namespace

void ServicesInit::Awake() {
    if (!Vortell::Service<SaveService>::IsRegistered())
        Vortell::Service<SaveService>::Set(std::shared_ptr<SaveService>(SaveService::Load()));

    if (!Vortell::Service<NetServicesInit>::IsRegistered()) {
        engine::GameObject* services = engine::Instantiate(netServicesPrefab);
        if (services == nullptr) {
            engine::Log::Error("ServicesInit: netServicesPrefab is not set", name());
        } else {
            // The object must survive scene changes, since the registry will hold non-owning
            // pointers to its components.
            engine::DontDestroyOnLoad(*services);
            auto* net = services->GetComponent<NetServicesInit>();
            auto* ads = services->GetComponent<AdsService>();
            if (net == nullptr || ads == nullptr)
                engine::Log::Error("ServicesInit: netServicesPrefab lacks NetServicesInit or AdsService",
                                   name());
            // Each service is registered by itself, so a prefab lacking one still provides the
            // other.
            if (net != nullptr) Vortell::Service<NetServicesInit>::Set(Unowned(net));
            if (ads != nullptr) Vortell::Service<AdsService>::Set(Unowned(ads));
        }
    }

    // Beside the services, for the whole process: the on-screen word when the save cannot be written.
    if (engine::FindObjectOfType<SaveNotice>() == nullptr) {
        engine::GameObject* host = engine::GameObject::Create("SaveNotice");
        engine::DontDestroyOnLoad(*host);
        host->AddComponent<SaveNotice>();
    }

    engine::Time::SetTargetFrameRate(60);
}

}  // namespace Client
