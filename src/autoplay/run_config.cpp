/*
 * Holds the simulation run's configuration as one object for the process.
 */
#include "autoplay/run_config.h"

HeadlessRunConfig headless_run_config;
