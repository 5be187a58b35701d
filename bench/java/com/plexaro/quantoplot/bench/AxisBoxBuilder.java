package com.plexaro.quantoplot.bench;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

// The axis box of the axis frame benchmark, built from Java through the
// binding: a cube descriptor with the given number of majors on each axis,
// 5 units apart and labelled with their positions, everything else at its
// defaults, given to a new axis cube that is added to the world.
public class AxisBoxBuilder {
    public static long build(long world, int majors) {
        long descriptor = new_PLXAxisCubeDescriptor();
        long[] axes = {PLXAxisCubeDescriptor_m_xAxisDesc_get(descriptor, null),
                       PLXAxisCubeDescriptor_m_yAxisDesc_get(descriptor, null),
                       PLXAxisCubeDescriptor_m_zAxisDesc_get(descriptor, null)};
        for (long axis : axes) {
            long positions = PLXAxisDescriptor_m_afMajors_get(axis, null);
            long labels = PLXAxisDescriptor_m_astrMajorLabels_get(axis, null);
            for (int i = 0; i < majors; ++i) {
                Vectorf_add(positions, null, 5.0f * i);
                Vectorwstr_add(labels, null, Integer.toString(i * 5));
            }
        }
        long cube = new_PLXAxisCubeEntity();
        PLXAxisCubeEntity_setDescriptor(cube, null, descriptor, null);
        delete_PLXAxisCubeDescriptor(descriptor);
        PLXSceneWorld_addEntity(world, null, PLXAxisCubeEntity_SWIGUpcast(cube), null);
        return cube;
    }
}
