#pragma once

// Marks the public face of libcalvex; everything else stays hidden.
#define CALVEX_API __attribute__((visibility("default")))
