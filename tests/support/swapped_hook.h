// One entry of a hook record (battle_hooks, ability_hooks...) swapped for a
// test's own function while the object lives, then put back. A layer's test
// reads what the layer hands up through the hook (the gold a death drops,
// the save a camp change asks for) without running the layers above it.
#pragma once

template <typename Function>
class SwappedHook {
public:
    SwappedHook(Function*& entry, Function* replacement) : entry_(entry), saved_(entry) { entry = replacement; }
    ~SwappedHook() { entry_ = saved_; }
    SwappedHook(const SwappedHook&) = delete;
    SwappedHook& operator=(const SwappedHook&) = delete;

private:
    Function*& entry_;
    Function* saved_;
};
