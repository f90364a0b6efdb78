#pragma once

// Marks a symbol as part of a shared library's public face. Types thrown or caught across
// library boundaries need it even when they are defined in headers, so that every library
// agrees on their type identity.
#define AUTOMATION_VISIBLE __attribute__((visibility("default")))
