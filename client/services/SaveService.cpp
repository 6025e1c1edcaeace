#include "client/services/SaveService.h"

#include "shared/SaveUtility.h"

namespace Client {
std::unique_ptr<SaveService> SaveService::Load() {
    std::unique_ptr<SaveService> save = Vortell::SaveUtility::Load<SaveService>(kFileName);
    if (!save) save = std::make_unique<SaveService>();
    // Must come before Validate, which dereferences the sub-records without checking them.
    save->FillDefaults();
    save->Validate();
    return save;
}

int SaveService::Validate() {
    const int32_t balance = moneyService->amount();
    const int mended = SaveFields::Mend(*this);
    // A mended balance is a change of the balance like any other: the coin labels refresh.
    if (moneyService->amount() != balance) moneyService->isDirty = true;
    return mended;
}

void SaveService::Save() const {
    Vortell::SaveUtility::Save(*this, kFileName);
}

void SaveService::FillDefaults() {
    SaveFields::FillEmpty(*this);
}

}  // namespace Client
