// The golem boss. Provisional: the record of a hit zone in flight is empty
// until the golem's behaviour is built; every unit already carries the list.
#pragma once

struct GolemSweep {};
