#pragma once

#include "LoginItem.h"

// A login item held in memory; registering can be made to fail with a given
// description (the status then stays as it was).
class FakeLoginItem : public LoginItem
{
public:
    Status status() const override { return state; }
    std::optional<QString> registerItem() override
    {
        if (refusal)
            return refusal;
        state = Status::enabled;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override
    {
        if (refusal)
            return refusal;
        state = Status::notRegistered;
        return std::nullopt;
    }

    Status state = Status::notRegistered;
    std::optional<QString> refusal;
};
