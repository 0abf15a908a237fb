#pragma once
// The other half of an include circle, for the layers check to find.
