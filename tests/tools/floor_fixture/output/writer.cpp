/*
 * Defines Run::write apart from Run::compute, so callers of both must link both sources.
 */
#include "boundary/run.hpp"

void Run::write() const {}
