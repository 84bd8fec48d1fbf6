// The media tests' videos, made at test time, for the export tests too (one copy per test program).
#include "tests/media/MediaFixtures.cpp"
