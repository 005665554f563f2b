#pragma once

// The console of a run without switches: three progress displays.
inline const char* const defaultRunConsole =
    "Computing boundary using the order 80 farey sequence\n"
    "0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"
    "Computing positive rays, order 10 sequence consisting of 31 rays\n"
    "0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"
    "Computing negative rays, order 10 sequence consisting of 31 rays\n"
    "0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n";
