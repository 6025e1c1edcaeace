// The scene object of the analytics reporter: a template carrying it is instantiated once at
// start-up and kept across scene loads. The reporter itself is process-wide
// (JsonLinesAnalyticsReporter::Shared()); the object holds its settings and makes its start
// visible in the log.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/sdk/IAnalyticsReporter.h"

namespace engine::sdk {

class AnalyticsReporterObject final : public Behaviour {
public:
    std::string appId;  // the application's identifier at the analytics service (deployment data)

    void Awake() override;
    IAnalyticsReporter& reporter() const;

    template <class V>
    void Reflect(V& v) {
        v("appId", appId);
    }
};

}  // namespace engine::sdk
