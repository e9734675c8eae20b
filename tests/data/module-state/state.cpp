// Module state of every kind the module-state listing has to find, beside
// constants and compiler bookkeeping it has to leave out.  Compiled by
// tests/module-state-test.sh with each compiler and flag set at hand.
#include <string>

namespace {

int counter = 0;                          // anonymous namespace, .bss
std::string names;                        // needs a constructor call
constexpr int kTable[] = {1, 2, 3};       // constant: left out
const char* const kWords[] = {"a", "b"};  // constant: left out

struct Cache {
    static int entries[8];  // class static
    virtual ~Cache() = default;  // vtable and typeinfo: left out
};
int Cache::entries[8];

// A static in every instance of a template.
template <class T>
T& Slot()
{
    static T value{};
    return value;
}

}  // namespace

std::string Label = "label";  // namespace scope, external
thread_local int Depth = 7;   // per thread

namespace fixture {
long Hits[4];
}

// Function-local statics: one with a guard, one behind an ABI tag, one in a
// lambda and one in a const member function.
std::string& LastName()
{
    static std::string last;
    return last;
}

int NextNumber(int step)
{
    static int next = 0;
    auto bump = [](int n) {
        static int calls = 0;
        return ++calls + n;
    };
    next += bump(step);
    return next;
}

struct Counter {
    int Count() const
    {
        static int count = 0;
        return ++count;
    }
};

#ifdef ORTEL_FIXTURE_EXTRA
// The variable a change adds.
int Extra = 0;
#endif

int UseFixtureState()
{
    Cache cache;
    names += LastName();
    Cache::entries[counter++ % 8] = kTable[Depth % 3] + static_cast<int>(kWords[1][0]);
    fixture::Hits[NextNumber(1) % 4]++;
    Slot<int>() += Counter().Count();
    Slot<long>() += static_cast<long>(Label.size());
#ifdef ORTEL_FIXTURE_EXTRA
    ++Extra;
#endif
    return static_cast<int>(names.size()) + Cache::entries[Depth % 8];
}
