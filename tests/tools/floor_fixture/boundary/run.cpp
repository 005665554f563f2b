/*
 * Gives Run::compute an empty body, so calling it changes nothing.
 */
#include "boundary/run.hpp"

void Run::compute() {}
