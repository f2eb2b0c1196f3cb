// One game at a time per application-data folder. Two games on the same
// folder would both save into the slot they play, and the idle one's saves
// would bury the other's progress; so the second to start stops before it
// reads or writes anything there.
#pragma once
#include <string>

// Takes the lock on "instance.lock" in the application-data folder, held until
// the process ends. Empty when this process holds it, or when the lock file
// cannot be made at all (the start-up's folder checks report that); otherwise
// the message that tells the player why this game stops.
std::string take_instance_lock();
