// The media tests' videos, made at test time, for the project tests too (one copy per test program).
#include "tests/media/MediaFixtures.cpp"
