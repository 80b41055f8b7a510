#pragma once
/** @file startup_checkpoint.h The process-wide checkpoint code: a step number that start-up, shutdown and
 *  the language switch set, so that the report of an unhandled error tells where the program was. */
#include <cstdint>

/** The step the program last reached (3000 to 3600 the language steps, 5555 while window texts are
 *  applied); 0 before start-up. */
extern int32_t StartupCheckpoint;
