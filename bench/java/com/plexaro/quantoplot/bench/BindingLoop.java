package com.plexaro.quantoplot.bench;

import com.plexaro.quantoplot.interop.MVRVector3;
import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// Loops of small calls made from Java: the vector add native, and the same
// add done in Java on the same three floats (the reference).
public class BindingLoop {
    static final class Vec {
        float x, y, z;
    }

    public static void nativeAdds(long s, long a, long b, int count) {
        MVRVector3 ps = new MVRVector3(s), pa = new MVRVector3(a), pb = new MVRVector3(b);
        for (int n = 0; n < count; ++n) Plexaro3DNativeJNI.MVRVector3_add(s, ps, a, pa, b, pb);
    }

    private static final Vec s_S = new Vec(), s_A = new Vec(), s_B = new Vec();

    public static float javaAdds(int count) {
        for (int n = 0; n < count; ++n) add(s_S, s_A, s_B);
        return s_S.x;
    }

    private static void add(Vec s, Vec a, Vec b) {
        s.x = a.x + b.x;
        s.y = a.y + b.y;
        s.z = a.z + b.z;
        b.x += 1e-7f;
    }
}
