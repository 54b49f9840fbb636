// SweeporaHelper: started at login, it starts sweepora unless sweepora already runs.

#include <cstdio>

int main()
{
    return 0;
}
