#pragma once

// Marks the public API of libbrellix; everything else stays hidden.
#define BRELLIX_API __attribute__((visibility("default")))
